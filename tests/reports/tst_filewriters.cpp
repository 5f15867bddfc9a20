// The files the program writes (CSV, PDF, project copies), on real files:
// a project open in the program is never written over under any spelling,
// a spreadsheet never runs a card's text as a formula, and a full disk is
// called a full disk.
#include "support/testmain.h"
#include "reports/csvwriter.h"
#include "reports/qtprintdialogs.h"
#include "store/projectdatabase.h"
#include "store/projectfiles.h"
#include "support/smalldisk.h"
#include "support/testproject.h"

#include <QDir>
#include <QFile>
#include <QPdfWriter>
#include <QtTest>

#include <functional>

namespace {

// Returns an empty array when the file can't be opened, so a missing file compares equal to an
// empty one.
QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

using Writer = std::function<void(const QString &target)>;

}  // namespace

class TestFileWriters : public QObject {
    Q_OBJECT
private slots:
    void writersRefuseAProjectOpenHere_data();
    void writersRefuseAProjectOpenHere();
    void csvKeepsFormulasAsText_data();
    void csvKeepsFormulasAsText();
    void fullDiskIsCalledAFullDisk();
};

void TestFileWriters::writersRefuseAProjectOpenHere_data()
{
    QTest::addColumn<QString>("writer");
    QTest::addColumn<QString>("spelling");
    // Three writers by five spellings make 15 rows.
    for (const char *writer : {"csv", "pdf", "project copy"}) {
        for (const char *spelling : {"same name", "./", "sub/..", "symbolic link", "another open project"})
            QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(QLatin1String(writer), QLatin1String(spelling))))
                << QString::fromLatin1(writer) << QString::fromLatin1(spelling);
    }
}

void TestFileWriters::writersRefuseAProjectOpenHere()
{
    QFETCH(QString, writer);
    QFETCH(QString, spelling);
    TestProject project;
    project.addCard({{QStringLiteral("Owning_Panel"), 1}, {QStringLiteral("Kiv3"), QStringLiteral("Smith")}});
    const QString folder = project.folder();
    // The sub folder lets "sub/../name" lead back to the project, and link.mdb is a symbolic link
    // to it.
    QVERIFY(QDir(folder).mkdir(QStringLiteral("sub")));
    QVERIFY(QFile::link(project.path(), project.filePath(QStringLiteral("link.mdb"))));
    const QString name = QFileInfo(project.path()).fileName();
    // A second project, open on a connection of its own.
    const QString secondPath = project.filePath(QStringLiteral("Second.mdb"));
    QVERIFY(QFile::copy(project.path(), secondPath));
    // Second.mdb is a copy open on its own connection. The guard must refuse it too, not only the
    // project named by each spelling.
    ProjectDatabase second(secondPath);
    second.ensureOpen();
    // Both databases are opened before any write, so both count as open projects.
    project.db().ensureOpen();

    const QString previous = QDir::currentPath();
    // The working folder becomes the project's folder, so "./name" names the project itself.
    QDir::setCurrent(folder);
    const QHash<QString, QString> targets{{"same name", project.path()},
                                          {"./", QStringLiteral("./") + name},
                                          {"sub/..", project.filePath(QStringLiteral("sub/../") + name)},
                                          {"symbolic link", project.filePath(QStringLiteral("link.mdb"))},
                                          {"another open project", secondPath}};
    const QString target = targets.value(spelling);
    const QByteArray before = fileBytes(project.path());
    const QByteArray secondBefore = fileBytes(secondPath);

    // The copy is made from a third project, so that only the guard stands
    // between it and the target.
    const QString thirdPath = project.filePath(QStringLiteral("Third.mdb"));
    QVERIFY(QFile::copy(project.path(), thirdPath));
    // Third is only the copy's source and is not opened with ensureOpen here.
    ProjectDatabase third(thirdPath);
    const QHash<QString, Writer> writers{
        {"csv", [](const QString &path) { CsvWriter(path).commit(); }},
        {"pdf", [](const QString &path) { writePdfFile(path, 600, QString(), [](QPdfWriter &) {}); }},
        {"project copy", [&third](const QString &path) { ProjectFiles(third).copyTo(path); }}};
    try {
        // QFAIL and QCOMPARE return from the test, so the working folder is restored first in both
        // branches.
        writers.value(writer)(target);
        QDir::setCurrent(previous);
        QFAIL("the writer wrote over an open project");
    } catch (const KivError &error) {
        QDir::setCurrent(previous);
        QCOMPARE(error.number(), ErrorNumber::PathAccessError);
        QVERIFY2(error.description().endsWith(
                     QStringLiteral("is a project open in KivCards and cannot be written over. Choose another file name; "
                                    "nothing has been written.")),
                 qPrintable(error.description()));
    }
    // The two projects are unchanged, the card still reads Smith, and no partial, csv or pdf file
    // is left, hidden ones included. So the refusal came before anything was written.
    QCOMPARE(fileBytes(project.path()), before);
    QCOMPARE(fileBytes(secondPath), secondBefore);
    QCOMPARE(project.db().scalar(QStringLiteral("SELECT Kiv3 FROM tblKivCards")).toString(), QStringLiteral("Smith"));
    QCOMPARE(QDir(folder).entryList({QStringLiteral("*.partial"), QStringLiteral("*.csv*"), QStringLiteral("*.pdf*")},
                                    QDir::Files | QDir::Hidden),
             QStringList());

    // Once the other connections are closed, that second project is a file
    // like any other; the open project stays refused.
    second.close();
    CsvWriter(secondPath).commit();
    QVERIFY(fileBytes(secondPath).startsWith("\xEF\xBB\xBF"));
}

void TestFileWriters::csvKeepsFormulasAsText_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("cell");
    // A value whose first character is =, +, -, @, a tab or a CR gets an apostrophe in front, and
    // the cell is quoted.
    QTest::newRow("equals") << "=cmd|' /C calc'!A0" << "\"'=cmd|' /C calc'!A0\"";
    QTest::newRow("plus") << "+1+2" << "\"'+1+2\"";
    QTest::newRow("minus") << "-2+3" << "\"'-2+3\"";
    QTest::newRow("at") << "@SUM(A1)" << "\"'@SUM(A1)\"";
    QTest::newRow("tab") << "\t=1" << "\"'\t=1\"";
    QTest::newRow("carriage return") << "\r=1" << "\"'\r=1\"";
    // The quotes inside are doubled as well: =\"a\",b becomes \"'=\"\"a\"\",b\".
    QTest::newRow("quotes and comma too") << "=\"a\",b" << "\"'=\"\"a\"\",b\"";
    // A formula sign after the first character leaves the value as it is. A comma alone only
    // quotes the cell, and an empty value stays empty.
    QTest::newRow("formula sign later: as it is") << "Smith = Jones" << "Smith = Jones";
    QTest::newRow("comma only: quoted") << "Leeds, York" << "\"Leeds, York\"";
    QTest::newRow("empty") << "" << "";
}

void TestFileWriters::csvKeepsFormulasAsText()
{
    QFETCH(QString, value);
    QFETCH(QString, cell);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("cards.csv"));
    CsvWriter writer(path);
    writer.writeRow({QStringLiteral("Client"), QStringLiteral("Job")});
    writer.writeRow({value, QStringLiteral("plain")});
    writer.commit();
    // The expected bytes are the writer's three leading bytes, then the rows, with cells joined by
    // commas and each row ended by CR LF.
    QCOMPARE(fileBytes(path), QByteArray("\xEF\xBB\xBF") + "Client,Job\r\n" + cell.toUtf8() + ",plain\r\n");
}

void TestFileWriters::fullDiskIsCalledAFullDisk()
{
    QTemporaryDir dir;
    SmallDisk disk(dir.path());
    if (!disk.mounted())
        QSKIP("a small disk can only be mounted by root");
    const QString path = dir.filePath(QStringLiteral("cards.csv"));
    try {
        CsvWriter writer(path);
        // 4000 rows of 44 to 47 bytes come to about 187,000 bytes. Construction, rows and commit
        // all sit inside the try, so the error may come from any of them.
        for (int i = 0; i < 4000; ++i)
            writer.writeRow({QString(40, QLatin1Char('x')), QString::number(i)});
        writer.commit();
        QFAIL("200 KB fitted on a 64 KB disk");
    } catch (const KivError &error) {
        QCOMPARE(error.number(), ErrorNumber::DiskFull);
        // The message names the path with the platform's native separators.
        QCOMPARE(error.description(),
                 QStringLiteral("Can't write the file %1: the disk is full. Nothing has been written; make room and try again.")
                     .arg(QDir::toNativeSeparators(path)));
    }
    // After the failed write the folder holds no file, hidden ones included.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
}

KIVCARDS_TEST_MAIN(TestFileWriters)
#include "tst_filewriters.moc"

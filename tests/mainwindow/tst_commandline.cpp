/*
 * Table-driven checks of how the single command-line argument is split into a project path, a
 * login and a password. parse() feeds each row's argument to CommandLineArgs::parse and compares
 * all three fields, so every row also fixes which fields stay empty. A further test checks that
 * pieces the shell split at a blank are joined back into one argument before parsing.
 */
#include "support/testmain.h"
#include "mainwindow/commandline.h"

#include <QApplication>
#include <QtTest>

class TestCommandLine : public QObject {
    Q_OBJECT
private slots:
    void parse_data();
    void parse();
    void argumentsSplitByTheShellAreJoined();
};

void TestCommandLine::parse_data()
{
    QTest::addColumn<QString>("argument");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("login");
    QTest::addColumn<QString>("password");

    QTest::newRow("nothing") << QString() << QString() << QString() << QString();
    // A doubled leading slash marks the path and loses one slash, so "//srv/plans/Works.mdb"
    // becomes "/srv/plans/Works.mdb".
    QTest::newRow("marked path") << QStringLiteral("//srv/plans/Works.mdb") << QStringLiteral("/srv/plans/Works.mdb")
                                 << QString() << QString();
    // A star after the path starts the login, and the first ampersand after it starts the
    // password.
    QTest::newRow("marked path, login, password")
        << QStringLiteral("//srv/plans/Works.mdb*ann&secret1") << QStringLiteral("/srv/plans/Works.mdb")
        << QStringLiteral("ann") << QStringLiteral("secret1");
    QTest::newRow("marked path and login") << QStringLiteral("//srv/Works.mdb*ann") << QStringLiteral("/srv/Works.mdb")
                                           << QStringLiteral("ann") << QString();
    // A single slash in front of a drive letter is also taken as the mark and removed, leaving
    // "C:\Data\Works.mdb".
    QTest::newRow("drive path") << QStringLiteral("/C:\\Data\\Works.mdb*Bob&pa$$word")
                                << QStringLiteral("C:\\Data\\Works.mdb") << QStringLiteral("Bob")
                                << QStringLiteral("pa$$word");
    // An ampersand straight after the star gives an empty login while still giving the password.
    QTest::newRow("empty login, password") << QStringLiteral("//srv/Works.mdb*&secret1")
                                           << QStringLiteral("/srv/Works.mdb") << QString()
                                           << QStringLiteral("secret1");
    // Only the first ampersand after the star splits. Any later & or * belongs to the password,
    // here "a&b*c".
    QTest::newRow("password holding & and *") << QStringLiteral("//srv/Works.mdb*ann&a&b*c")
                                              << QStringLiteral("/srv/Works.mdb") << QStringLiteral("ann")
                                              << QStringLiteral("a&b*c");
    // Without a star there is no login, so an ampersand stays part of the path.
    QTest::newRow("& in a path without login") << QStringLiteral("//srv/R&D/Works.mdb")
                                               << QStringLiteral("/srv/R&D/Works.mdb") << QString() << QString();
    // A path without the mark, full or relative, is kept exactly as given, including any blanks.
    QTest::newRow("plain full path") << QStringLiteral("/home/ann/Works.mdb") << QStringLiteral("/home/ann/Works.mdb")
                                     << QString() << QString();
    QTest::newRow("plain relative path") << QStringLiteral("Works.mdb") << QStringLiteral("Works.mdb") << QString()
                                         << QString();
    QTest::newRow("plain path with blanks") << QStringLiteral("/home/ann/My Plans.mdb")
                                            << QStringLiteral("/home/ann/My Plans.mdb") << QString() << QString();
}

void TestCommandLine::parse()
{
    QFETCH(QString, argument);
    QFETCH(QString, path);
    QFETCH(QString, login);
    QFETCH(QString, password);
    const CommandLineArgs args = CommandLineArgs::parse(argument);
    QCOMPARE(args.projectPath, path);
    QCOMPARE(args.login, login);
    QCOMPARE(args.password, password);
}

void TestCommandLine::argumentsSplitByTheShellAreJoined()
{
    // The two pieces are joined with a blank, giving back "My Plans.mdb" before the mark, the star
    // and the ampersand are parsed.
    const QString joined =
        CommandLineArgs::joinArguments({QStringLiteral("//home/ann/My"), QStringLiteral("Plans.mdb*ann&secret1")});
    QCOMPARE(CommandLineArgs::parse(joined),
             (CommandLineArgs{QStringLiteral("/home/ann/My Plans.mdb"), QStringLiteral("ann"),
                              QStringLiteral("secret1")}));
    // An empty list joins to an empty string, the same input as the "nothing" row.
    QCOMPARE(CommandLineArgs::joinArguments({}), QString());
}

KIVCARDS_TEST_MAIN(TestCommandLine)
#include "tst_commandline.moc"

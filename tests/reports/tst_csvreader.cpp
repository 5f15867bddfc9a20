// The CSV reader on the texts spreadsheets and the export write: records and
// the physical lines they start on, the separator chosen from the heading,
// quoted cells with separators, quotes and line breaks, the export's formula
// guard taken off quoted cells only, and the files it refuses.
#include "support/testmain.h"
#include "reports/csvreader.h"
#include "reports/csvwriter.h"

#include <QtTest>

namespace {

// The separator the reader chose from the heading, every record it handed back, and the problem it
// stopped at, if any.
struct Read {
    QChar separator;
    QList<CsvRecord> records;
    std::optional<CsvProblem> problem;
};

// Reads records until next() returns false, then asks for the problem. Records before a problem
// are kept, so the "a quote never closed" row yields only "1: a" besides its problem.
Read readAll(const QString &text)
{
    CsvReader reader(text);
    // The separator is taken before the first next() call, so the reader must have chosen it when
    // it was built from the text.
    Read read{reader.separator(), {}, std::nullopt};
    CsvRecord record;
    while (reader.next(record))
        read.records << record;
    read.problem = reader.problem();
    return read;
}

// Formats each record as "line: cells joined by |", the shape of the expected lists. A record of
// one empty cell prints as "2: " because joining a single empty cell gives nothing.
QStringList lines(const Read &read)
{
    QStringList texts;
    for (const CsvRecord &record : read.records)
        texts << QStringLiteral("%1: %2").arg(record.line).arg(record.cells.join(QLatin1Char('|')));
    return texts;
}

}  // namespace

class TestCsvReader : public QObject {
    Q_OBJECT

private slots:
    void recordsAndTheirLines_data();
    void recordsAndTheirLines();
    void whatTheExportWritesReadsBack();
    void filesThatAreNotCsvText_data();
    void filesThatAreNotCsvText();
};

void TestCsvReader::recordsAndTheirLines_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("separator");
    QTest::addColumn<QStringList>("records");  // "line: cell|cell"
    QTest::addColumn<QString>("problem");      // "line: reason", or empty

    QTest::newRow("CR LF") << "a,b\r\n1,2\r\n" << "," << QStringList{"1: a|b", "2: 1|2"} << "";
    QTest::newRow("LF, no last line end") << "a,b\n1,2" << "," << QStringList{"1: a|b", "2: 1|2"} << "";
    QTest::newRow("CR alone") << "a\r1\r2" << "," << QStringList{"1: a", "2: 1", "3: 2"} << "";
    // The heading a;b,c;d makes the semicolon the separator, so commas stay inside cells, as in
    // 2,5.
    QTest::newRow("semicolons") << "a;b,c;d\n1;2,5;3" << ";" << QStringList{"1: a|b,c|d", "2: 1|2,5|3"} << "";
    QTest::newRow("a quoted semicolon is no separator")
        << "\"a;b\",c\n1,2" << "," << QStringList{"1: a;b|c", "2: 1|2"} << "";
    QTest::newRow("line breaks inside cells move the lines on")
        << "h,m\r\n1,\"x\r\ny\ny\rz\"\r\n2,w\r\n" << ","
        << QStringList{"1: h|m", "2: 1|x\r\ny\ny\rz", "6: 2|w"} << "";
    QTest::newRow("doubled quotes and empty cells")
        << "a,b,c\n\"\"\"q\"\"\",,\"\"\n" << "," << QStringList{"1: a|b|c", "2: \"q\"||"} << "";
    QTest::newRow("a stray quote in a plain cell is text") << "a\nsay \"hi\"\n" << ","
                                                         << QStringList{"1: a", "2: say \"hi\""} << "";
    QTest::newRow("an empty line is a record of one empty cell")
        << "a,b\n\n1,2\n" << "," << QStringList{"1: a|b", "2: ", "3: 1|2"} << "";
    QTest::newRow("a quote never closed") << "a\n\"open\nstill\n" << "," << QStringList{"1: a"}
                                          << "2: a cell opened with a double quote is never closed";
    QTest::newRow("text after the closing quote") << "a,b\n\"x\"y,2\n" << "," << QStringList{"1: a|b"}
                                                  << "2: text follows the closing double quote of a cell";
    // Each quoted cell is an apostrophe before =, -, @ or a tab, and each reads back without that
    // apostrophe.
    QTest::newRow("the export's guard comes off quoted cells")
        << "a,b,c,d\n\"'=1+1\",\"'-2\",\"'@x\",\"'\tt\"\n" << ","
        << QStringList{"1: a|b|c|d", "2: =1+1|-2|@x|\tt"} << "";
    // Unquoted '=1+1 keeps its apostrophe. Quoted 'plain keeps it because p is no formula sign.
    // Quoted ''=x keeps both, because its first apostrophe is followed by another apostrophe and
    // not by a formula sign.
    QTest::newRow("an apostrophe of the value itself stays")
        << "a,b,c\n'=1+1,\"'plain\",\"''=x\"\n" << "," << QStringList{"1: a|b|c", "2: '=1+1|'plain|''=x"} << "";
}

void TestCsvReader::recordsAndTheirLines()
{
    QFETCH(QString, text);
    QFETCH(QString, separator);
    QFETCH(QStringList, records);
    QFETCH(QString, problem);
    const Read read = readAll(text);
    QCOMPARE(QString(read.separator), separator);
    QCOMPARE(lines(read), records);
    // A reader with no problem compares as an empty string, which matches the rows that expect
    // none.
    QCOMPARE(read.problem ? QStringLiteral("%1: %2").arg(read.problem->line).arg(read.problem->reason) : QString(),
             problem);
}

void TestCsvReader::whatTheExportWritesReadsBack()
{
    // The rows hold formula starts, a quoted comma with a CR LF inside one cell, a tab, non-ASCII
    // letters and printf-style % signs. Reading them back must therefore undo both the writer's
    // quoting and its formula guard.
    const QList<QStringList> rows{{"Kiv3", "Kiv_memo", "Kiv4"},
                                  {"=SUM(A1)", "one, \"two\"\r\nthree", "+44"},
                                  {"-", "@", "'already"},
                                  {"", "\t", "Zürich 東京 %s %n"}};
    // The process id in the name keeps runs that happen at the same time from sharing one file.
    const QString path = QDir(QDir::tempPath()).filePath(QStringLiteral("kivcards-csvreader-%1.csv")
                                                             .arg(QCoreApplication::applicationPid()));
    CsvWriter writer(path);
    for (const QStringList &row : rows)
        writer.writeRow(row);
    writer.commit();
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const auto text = CsvReader::decode(file.readAll());
    // The file is removed before the checks run, so a failing check leaves no file behind.
    file.remove();
    QVERIFY(std::holds_alternative<QString>(text));
    const Read read = readAll(std::get<QString>(text));
    QVERIFY(!read.problem);
    QCOMPARE(read.records.size(), rows.size());
    // Every cell must equal what was written. So "=SUM(A1)", "+44", "-" and "@" come back without
    // the guard, and "'already" comes back with its own apostrophe.
    for (int i = 0; i < rows.size(); ++i)
        QCOMPARE(read.records.at(i).cells, rows.at(i));
    QCOMPARE(read.records.at(3).line, 5);  // the memo above spans two lines
}

void TestCsvReader::filesThatAreNotCsvText_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("line");
    QTest::addColumn<QString>("reason");
    const QString binary = QStringLiteral("this is not a CSV text file: it holds a NUL byte (binary data)");
    const QString notUtf8 = QStringLiteral("this is not UTF-8 text; save the file as CSV in UTF-8 and try again");
    QTest::newRow("NUL on line 3") << QByteArray("a\r\nb\r\nc\0", 8) << 3 << binary;
    QTest::newRow("UTF-16 with its mark") << QByteArray("\xFF\xFE" "a\0,\0b\0", 8) << 1 << binary;
    QTest::newRow("Latin-1 on line 2") << QByteArray("a\nZ\xFCrich\n") << 2 << notUtf8;
    QTest::newRow("a cut UTF-8 character") << QByteArray("a\nb\n\xE6\x9D") << 3 << notUtf8;
}

void TestCsvReader::filesThatAreNotCsvText()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, line);
    QFETCH(QString, reason);
    // decode returns either the text or a CsvProblem. The whole problem, line and reason, is
    // compared at once.
    const auto text = CsvReader::decode(bytes);
    QVERIFY(std::holds_alternative<CsvProblem>(text));
    QCOMPARE(std::get<CsvProblem>(text), (CsvProblem{line, reason}));
}

KIVCARDS_TEST_GUILESS_MAIN(TestCsvReader)
#include "tst_csvreader.moc"

/*
 * Checks the Scramble routines. A scramble with a given seed has a fixed hexadecimal form, and
 * unscrambling it with mode "D" gives the text back. Mode "E" picks its own seed, other modes and
 * empty input give an empty string, and the key can come from the settings. The scrambled form is
 * two characters for the seed, then two for each character of the text.
 */
#include "support/testmain.h"
#include "users/scramble.h"

#include "store/settingsstore.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QTest>

class TestScramble : public QObject {
    Q_OBJECT
private slots:
    void knownScrambledForm_data();
    void knownScrambledForm();
    void everySeedAndCharacterRoundTrips();
    void randomSeedRoundTripsAndVaries();
    void otherModesAndEmptyInput_data();
    void otherModesAndEmptyInput();
    void charactersOutsideTheCodePageBecomeQuestionMarks();
    void keyComesFromTheSettings();
};

// Worked by hand from the rule: seed 7, key "lanterns".
// 'A' (65): (65 + 7) mod 255 = 72, 72 xor 'l' (108) = 36 = "24".
// 'b' (98): (98 + 36) mod 255 = 134, 134 xor 'a' (97) = 231 = "E7".
void TestScramble::knownScrambledForm_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("seed");
    QTest::addColumn<QString>("scrambled");
    // Seed 7 has only one hex digit, so its pair is padded with a blank, not a zero. An empty text
    // scrambles to the seed pair alone.
    QTest::newRow("seed below 16 keeps a blank") << QString() << 7 << QStringLiteral(" 7");
    // Each character adds one pair after the seed pair, so two characters make six characters in
    // all.
    QTest::newRow("two characters") << QStringLiteral("Ab") << 7 << QStringLiteral(" 724E7");
    QTest::newRow("largest seed") << QString() << 255 << QStringLiteral("FF");
}

void TestScramble::knownScrambledForm()
{
    QFETCH(QString, text);
    QFETCH(int, seed);
    QFETCH(QString, scrambled);
    QCOMPARE(Scramble::scrambleWithSeed(Scramble::DefaultKey, text, seed), scrambled);
    // No seed is passed for mode "D": unscrambling reads it back from the first pair. An empty
    // text must come back as empty.
    QCOMPARE(Scramble::scrambleString(QStringLiteral("D"), Scramble::DefaultKey, scrambled), text);
}

void TestScramble::everySeedAndCharacterRoundTrips()
{
    QString allCodes;
    // The codes run from 1 to 255 through fromAnsi, so this text holds each of those code-page
    // characters once.
    for (int code = 1; code <= 255; ++code)
        allCodes += Scramble::fromAnsi(code);
    const QString key = Scramble::DefaultKey;

    for (int seed = 1; seed <= 255; ++seed) {
        // Each code as the first character, scrambled on the seed itself ...
        for (int code = 1; code <= 255; ++code) {
            const QString text(Scramble::fromAnsi(code));
            const QString scrambled = Scramble::scrambleWithSeed(key, text, seed);
            // One character gives the seed pair plus one pair: 2 + 2 = 4 characters.
            QCOMPARE(scrambled.size(), 4);
            if (Scramble::scrambleString(QStringLiteral("D"), key, scrambled) != text)
                QFAIL(qPrintable(QStringLiteral("seed %1, code %2 does not come back").arg(seed).arg(code)));
        }
        // ... and all of them in one text, longer than the key many times over.
        const QString scrambled = Scramble::scrambleWithSeed(key, allCodes, seed);
        // 255 characters give 2 + 510 = 512 characters. That is far longer than the key, so the
        // key must be reused along the text.
        QCOMPARE(scrambled.size(), 2 + 2 * allCodes.size());
        QCOMPARE(Scramble::scrambleString(QStringLiteral("D"), key, scrambled), allCodes);
    }
}

void TestScramble::randomSeedRoundTripsAndVaries()
{
    // The text holds a quote, a double quote, a percent sign and an accented letter, all of which
    // must come back unchanged.
    const QString text = QStringLiteral("O'Brien \"50%\" caf\u00e9");
    QSet<QString> forms;
    for (int i = 0; i < 20; ++i) {
        const QString scrambled = Scramble::scrambleString(QStringLiteral("E"), Scramble::DefaultKey, text);
        // Each pair is a hex byte whose first digit may be a blank, as the padded seed shows.
        QVERIFY(QRegularExpression(QStringLiteral("^([ 0-9A-F][0-9A-F])+$")).match(scrambled).hasMatch());
        QCOMPARE(Scramble::scrambleString(QStringLiteral("D"), Scramble::DefaultKey, scrambled), text);
        forms.insert(scrambled);
    }
    // Mode "E" chooses a seed by itself. Over 20 tries at least two forms must differ, which a
    // fixed seed would never give.
    QVERIFY(forms.size() > 1);
}

void TestScramble::otherModesAndEmptyInput_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("text");
    // Modes are matched with their case, so lower-case "e" does not scramble.
    QTest::newRow("lower-case e") << QStringLiteral("e") << QStringLiteral("secret");
    QTest::newRow("unknown mode") << QStringLiteral("X") << QStringLiteral("secret");
    QTest::newRow("empty mode") << QString() << QStringLiteral("secret");
    QTest::newRow("unscramble nothing") << QStringLiteral("D") << QString();
    // Two characters are a seed pair with no text after it, which unscrambles to an empty string.
    QTest::newRow("seed only") << QStringLiteral("D") << QStringLiteral("2A");
}

void TestScramble::otherModesAndEmptyInput()
{
    QFETCH(QString, mode);
    QFETCH(QString, text);
    // Each of these cases yields an empty QString, never the input.
    QCOMPARE(Scramble::scrambleString(mode, Scramble::DefaultKey, text), QString());
}

void TestScramble::charactersOutsideTheCodePageBecomeQuestionMarks()
{
    const QString scrambled = Scramble::scrambleWithSeed(Scramble::DefaultKey, QStringLiteral("\u20ac\u017c"), 40);
    // The euro sign has a code in the code page and survives. The second character has none and
    // comes back as a question mark.
    QCOMPARE(Scramble::scrambleString(QStringLiteral("D"), Scramble::DefaultKey, scrambled), QStringLiteral("\u20ac?"));
}

void TestScramble::keyComesFromTheSettings()
{
    QTemporaryDir dir;
    SettingsStore settings(dir.filePath(QStringLiteral("settings.ini")));
    // A fresh settings file has no key setting, so the key is "lanterns".
    QCOMPARE(Scramble::keyFrom(settings), QStringLiteral("lanterns"));

    settings.setProgram(Scramble::KeySetting, QStringLiteral("harbour"));
    QCOMPARE(Scramble::keyFrom(settings), QStringLiteral("harbour"));
    const QString scrambled = Scramble::scrambleWithSeed(QStringLiteral("harbour"), QStringLiteral("Secret1"), 99);
    QCOMPARE(Scramble::scrambleString(QStringLiteral("D"), Scramble::keyFrom(settings), scrambled),
             QStringLiteral("Secret1"));
    // A form made with the stored key does not unscramble with the default key, so the key in use
    // matters.
    QVERIFY(Scramble::scrambleString(QStringLiteral("D"), Scramble::DefaultKey, scrambled) != QStringLiteral("Secret1"));
}

KIVCARDS_TEST_MAIN(TestScramble)
#include "tst_scramble.moc"

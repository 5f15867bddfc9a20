/*
 * Checks password hashing and the store that reads passwords from a settings file. PasswordHash
 * turns a password into four '$'-joined parts: prefix, iteration count, base64 salt and base64
 * hash. It also matches a typed password against that string. PasswordStore looks a login up in a
 * SettingsStore and reports Right, Wrong or UnknownLogin, plus whether the stored value was in the
 * older scrambled form. The tests cover raw key derivation, stored strings that must keep
 * matching, damaged strings, case rules for logins and passwords, scrambled values and the default
 * strength.
 */
#include "support/testmain.h"
#include "users/passwordhash.h"
#include "users/passwordstore.h"
#include "users/scramble.h"

#include "store/settingsstore.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QTest>

class TestPasswordStore : public QObject {
    Q_OBJECT
private slots:
    void pbkdf2MatchesPublishedVectors_data();
    void pbkdf2MatchesPublishedVectors();
    void storedHashesOfEarlierReleasesStillMatch_data();
    void storedHashesOfEarlierReleasesStillMatch();
    void hashedFormIsSaltedAndSlow();
    void damagedHashNeverMatches_data();
    void damagedHashNeverMatches();
    void checkAgainstHashedPassword_data();
    void checkAgainstHashedPassword();
    void checkAgainstOldScrambledForm_data();
    void checkAgainstOldScrambledForm();
    void strengthDefaultsToReadOnly();

private:
    // One folder serves the whole test object, so the hashed.ini written in the first row of
    // checkAgainstHashedPassword is still there for the later rows.
    QTemporaryDir m_dir;
};

// Each expected value is hex, so its length fixes the key size asked for: 64 hex digits give a
// 32-byte key, exactly one SHA-256 block.
void TestPasswordStore::pbkdf2MatchesPublishedVectors_data()
{
    QTest::addColumn<QByteArray>("password");
    QTest::addColumn<QByteArray>("salt");
    QTest::addColumn<int>("iterations");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("1 iteration") << QByteArray("password") << QByteArray("salt") << 1
                                 << QByteArray("120fb6cffcf8b32c43e7225256c4f837a86548c92ccc35480805987cb70be17b");
    QTest::newRow("2 iterations") << QByteArray("password") << QByteArray("salt") << 2
                                  << QByteArray("ae4d0c95af6b46d32d0adff928f06dd02a303f8ef3c251dfd6e2d85a95474c43");
    QTest::newRow("4096 iterations") << QByteArray("password") << QByteArray("salt") << 4096
                                     << QByteArray("c5e478d59288c841aa530db6845c4c8d962893a001ce4e11a4963873aa98134a");
    // Asks for 40 bytes, more than one 32-byte block, so the derivation must compute a second
    // block and cut it short.
    QTest::newRow("two blocks, long inputs")
        << QByteArray("passwordPASSWORDpassword") << QByteArray("saltSALTsaltSALTsaltSALTsaltSALTsalt") << 4096
        << QByteArray("348c89dbcbd32b2f32d814b8116e84cf2b17347ebc1800181c4e2a1fb8dd53e1c635518c7dac47e9");
    // Asks for 64 bytes, exactly two blocks.
    QTest::newRow("RFC 7914, 64 bytes")
        << QByteArray("passwd") << QByteArray("salt") << 1
        << QByteArray("55ac046e56e3089fec1691c22544b605f94185216dde0465e68b9d57c20dacbc"
                      "49ca9cccf179b645991664b39d77ef317c71b845b1e30bd509112041d3a19783");
}

void TestPasswordStore::pbkdf2MatchesPublishedVectors()
{
    QFETCH(QByteArray, password);
    QFETCH(QByteArray, salt);
    QFETCH(int, iterations);
    QFETCH(QByteArray, expected);
    // Half the hex length is the byte count to derive, for example 80 digits give 40 bytes.
    const QByteArray key = PasswordHash::pbkdf2Sha256(password, salt, iterations, static_cast<int>(expected.size() / 2));
    QCOMPARE(key.toHex(), expected);
}

// Stored forms written by earlier releases, whose PBKDF2 was a loop of Qt's
// HMAC: whatever computes the hash now, every password already stored in a
// settings file must keep signing its user on, and only that password.
void TestPasswordStore::storedHashesOfEarlierReleasesStillMatch_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("matches");
    // Each string holds the iteration count, salt and hash as a settings file stores them.
    const QString secret = QStringLiteral("pbkdf2-sha256$600000$AAECAwQFBgcICQoLDA0ODw==$"
                                          "ANf195DGQ2fJeXOR734Qq2FrYqHPNJEtDan2jBQ5gZY=");
    const QString accented = QStringLiteral("pbkdf2-sha256$600000$S2l2Q2FyZHMtc2FsdC0xNg==$"
                                            "accAMjARqa99Mu8/vuNnUgRhFfwlPZsP4YEZdbZIfGk=");
    const QString fewRounds = QStringLiteral("pbkdf2-sha256$1000$/+7dzLuqmYh3ZlVEMyIRAA==$"
                                             "plzLLkelXtbmf7xDSfsgg1yfY+b3GyztXvjIolvhEHM=");
    const QString accentedPassword = QStringLiteral("Pa'ss%w\u00f6rd \u65e5\u672c");
    // The right password is paired with near misses: another case, a trailing space, a dropped
    // last character.
    QTest::newRow("600,000 rounds") << secret << QStringLiteral("Secret1") << true;
    QTest::newRow("600,000 rounds, other case") << secret << QStringLiteral("secret1") << false;
    QTest::newRow("600,000 rounds, a space more") << secret << QStringLiteral("Secret1 ") << false;
    QTest::newRow("non-ASCII password") << accented << accentedPassword << true;
    QTest::newRow("non-ASCII password, last letter dropped") << accented << accentedPassword.chopped(1) << false;
    // This string stores 1000 iterations, so matching must take the count from the string rather
    // than from the current default.
    QTest::newRow("iterations as stored") << fewRounds << QStringLiteral("planner") << true;
    QTest::newRow("iterations as stored, wrong") << fewRounds << QStringLiteral("planner2") << false;
}

void TestPasswordStore::storedHashesOfEarlierReleasesStillMatch()
{
    QFETCH(QString, stored);
    QFETCH(QString, typed);
    QFETCH(bool, matches);
    QCOMPARE(PasswordHash::matches(stored, typed), matches);

    // Through the sign-on's store, as a settings file holds it.
    QTemporaryDir dir;
    // Writes the value under PasswordKey, then checks it through PasswordStore.
    SettingsStore settings(dir.filePath(QStringLiteral("earlier.ini")));
    settings.setUser(QStringLiteral("Ann"), PasswordStore::PasswordKey, stored);
    const PasswordStore::Result result = PasswordStore(settings).check(QStringLiteral("Ann"), typed);
    QCOMPARE(result.check, matches ? PasswordStore::Check::Right : PasswordStore::Check::Wrong);
    // A hashed value is never reported as the older form, whether or not it matched.
    QVERIFY(!result.oldForm);
}

void TestPasswordStore::hashedFormIsSaltedAndSlow()
{
    const QString password = QStringLiteral("Secret1");
    const QString first = PasswordHash::make(password);
    const QString second = PasswordHash::make(password);

    const QStringList parts = first.split(QLatin1Char('$'));
    QCOMPARE(parts.size(), 4);
    QCOMPARE(parts.at(0), QStringLiteral("pbkdf2-sha256"));
    // The count is at least 600000, and the salt decodes to SaltBytes bytes.
    QVERIFY(parts.at(1).toInt() >= 600000);
    QCOMPARE(QByteArray::fromBase64(parts.at(2).toLatin1()).size(), PasswordHash::SaltBytes);
    QVERIFY(!first.contains(password));
    QVERIFY(first != second);  // a fresh salt each time

    // Both differently salted strings match the same password, and a change of case does not
    // match.
    QVERIFY(PasswordHash::matches(first, password));
    QVERIFY(PasswordHash::matches(second, password));
    QVERIFY(!PasswordHash::matches(first, QStringLiteral("secret1")));
}

void TestPasswordStore::damagedHashNeverMatches_data()
{
    const QString password = QStringLiteral("Secret1");
    // Made with 1000 iterations so the rows run quickly; each row spoils one part of this string.
    const QString good = PasswordHash::make(password, 1000);
    const QStringList parts = good.split(QLatin1Char('$'));
    // Copies the parts, replaces the one at index and joins them again with '$'.
    auto with = [&](int index, const QString &value) {
        QStringList changed = parts;
        changed[index] = value;
        return changed.join(QLatin1Char('$'));
    };
    QTest::addColumn<QString>("stored");
    QTest::newRow("iterations not a number") << with(1, QStringLiteral("many"));
    // A count of zero counts as damage, not as a count.
    QTest::newRow("no iterations") << with(1, QStringLiteral("0"));
    QTest::newRow("salt not base64") << with(2, QStringLiteral("@@@"));
    // Keeps only the first 12 characters of the hash part.
    QTest::newRow("hash cut short") << with(3, parts.at(3).left(12));
    QTest::newRow("part missing") << parts.mid(0, 3).join(QLatin1Char('$'));
    // A well-formed salt that is not the one used, so the hash part no longer agrees.
    QTest::newRow("other salt") << with(2, QString::fromLatin1(QByteArray(16, 'x').toBase64()));
    QTest::newRow("prefix only") << PasswordHash::Prefix;

    // Confirms the undamaged string matches, so each row fails only because of its one change.
    QVERIFY(PasswordHash::matches(good, password));
}

void TestPasswordStore::damagedHashNeverMatches()
{
    QFETCH(QString, stored);
    QVERIFY(!PasswordHash::matches(stored, QStringLiteral("Secret1")));
}

void TestPasswordStore::checkAgainstHashedPassword_data()
{
    QTest::addColumn<QString>("login");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("check");
    // Results are stored as ints because the data column is declared as int.
    const int right = int(PasswordStore::Check::Right);
    const int wrong = int(PasswordStore::Check::Wrong);
    const int unknown = int(PasswordStore::Check::UnknownLogin);
    QTest::newRow("right") << QStringLiteral("Ann") << QStringLiteral("Pa'ss%w\u00f6rd") << right;
    // Logins are found regardless of case, while passwords must match case exactly.
    QTest::newRow("login in other case") << QStringLiteral("aNN") << QStringLiteral("Pa'ss%w\u00f6rd") << right;
    QTest::newRow("password in other case") << QStringLiteral("Ann") << QStringLiteral("pa'ss%W\u00d6RD") << wrong;
    QTest::newRow("wrong") << QStringLiteral("Ann") << QStringLiteral("Password") << wrong;
    QTest::newRow("unknown login") << QStringLiteral("Bob") << QStringLiteral("Pa'ss%w\u00f6rd") << unknown;
    // A section that exists but has no password reads the same as a login that does not exist.
    QTest::newRow("section without password") << QStringLiteral("Cy") << QStringLiteral("Pa'ss%w\u00f6rd") << unknown;
}

void TestPasswordStore::checkAgainstHashedPassword()
{
    QFETCH(QString, login);
    QFETCH(QString, typed);
    QFETCH(int, check);

    SettingsStore settings(m_dir.filePath(QStringLiteral("hashed.ini")));
    PasswordStore store(settings);
    // Written only on the first row; later rows find the section already in the shared folder's
    // file.
    if (!settings.hasSection(QStringLiteral("Ann"))) {
        store.setPassword(QStringLiteral("Ann"), QStringLiteral("Pa'ss%w\u00f6rd"));
        settings.setUser(QStringLiteral("Cy"), QStringLiteral("showcount"), QStringLiteral("N"));
    }
    const PasswordStore::Result result = store.check(login, typed);
    QCOMPARE(int(result.check), check);
    QVERIFY(!result.oldForm);
}

void TestPasswordStore::checkAgainstOldScrambledForm_data()
{
    QTest::addColumn<QString>("keySetting");
    QTest::addColumn<QString>("scrambledWith");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("check");
    const int right = int(PasswordStore::Check::Right);
    const int wrong = int(PasswordStore::Check::Wrong);
    // Each row puts one key in the program settings and scrambles the stored value with another or
    // the same; only a pairing the store accepts and the exact typed case give Right.
    QTest::newRow("default key") << QString() << QStringLiteral("lanterns") << QStringLiteral("Secret1") << right;
    QTest::newRow("default key, case differs") << QString() << QStringLiteral("lanterns") << QStringLiteral("SECRET1")
                                               << wrong;
    QTest::newRow("key from the settings") << QStringLiteral("harbour") << QStringLiteral("harbour")
                                           << QStringLiteral("Secret1") << right;
    QTest::newRow("scrambled with another key") << QStringLiteral("harbour") << QStringLiteral("lanterns")
                                                << QStringLiteral("Secret1") << wrong;
}

void TestPasswordStore::checkAgainstOldScrambledForm()
{
    QFETCH(QString, keySetting);
    QFETCH(QString, scrambledWith);
    QFETCH(QString, typed);
    QFETCH(int, check);

    QTemporaryDir dir;
    SettingsStore settings(dir.filePath(QStringLiteral("old.ini")));
    settings.setProgram(Scramble::KeySetting, keySetting);
    // Always scrambles the correct password, so rows differ only in the key pairing and the typed
    // text.
    const QString old = Scramble::scrambleString(QStringLiteral("E"), scrambledWith, QStringLiteral("Secret1"));
    settings.setUser(QStringLiteral("Ann"), PasswordStore::PasswordKey, old);

    const PasswordStore::Result result = PasswordStore(settings).check(QStringLiteral("Ann"), typed);
    QCOMPARE(int(result.check), check);
    // Every scrambled value is reported as the older form, whether the check came out right or
    // wrong.
    QVERIFY(result.oldForm);
    // Checking never rewrites the stored value; signing on does.
    QCOMPARE(settings.user(QStringLiteral("Ann"), PasswordStore::PasswordKey), old);
}

void TestPasswordStore::strengthDefaultsToReadOnly()
{
    QTemporaryDir dir;
    SettingsStore settings(dir.filePath(QStringLiteral("strength.ini")));
    settings.setUser(QStringLiteral("Ann"), PasswordStore::StrengthKey, QStringLiteral("3"));
    settings.setUser(QStringLiteral("Bob"), QStringLiteral("showcount"), QStringLiteral("N"));
    PasswordStore store(settings);
    // Strength lookup also ignores login case, so the lowercase login finds the stored 3.
    QCOMPARE(store.strength(QStringLiteral("ann")), QStringLiteral("3"));
    // A section without a strength and a login with no section both fall back to 1, the read-only
    // strength.
    QCOMPARE(store.strength(QStringLiteral("Bob")), QStringLiteral("1"));
    QCOMPARE(store.strength(QStringLiteral("Nobody")), QStringLiteral("1"));
}

// The moc include after this supplies the meta-object code for the Q_OBJECT class declared in this
// .cpp file.
KIVCARDS_TEST_MAIN(TestPasswordStore)
#include "tst_passwordstore.moc"

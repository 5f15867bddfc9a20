// The command line's JSON writer: members in the order added, each value
// written exactly as QJsonDocument writes it.
#include "support/testmain.h"
#include "cli/orderedjson.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

#include <limits>

class TestOrderedJson : public QObject {
    Q_OBJECT

private slots:
    void valuesAreWrittenAsQtWritesThem_data();
    void valuesAreWrittenAsQtWritesThem();
    void membersKeepTheirOrder();
};

// One value per row, covering what a JSON writer must handle: escapes and control characters,
// non-ASCII text including a character outside the Basic Multilingual Plane, integers up to the
// largest qint64, whole, fractional, large and small doubles, true, false and null.
void TestOrderedJson::valuesAreWrittenAsQtWritesThem_data()
{
    QTest::addColumn<QJsonValue>("value");
    QTest::newRow("plain text") << QJsonValue(QStringLiteral("Acme Ltd"));
    QTest::newRow("quotes and backslash") << QJsonValue(QStringLiteral("say \"hi\" \\ 100%"));
    QTest::newRow("control characters") << QJsonValue(QStringLiteral("a\tb\nc\rd\be\ff") + QChar(0x01) + QChar(0x1f));
    QTest::newRow("non-ASCII") << QJsonValue(QStringLiteral("Björn – Chloé ✓ ") + QString::fromUcs4(U"\U0001F600"));
    // QString() gives a string value with no characters, so it is written as empty quotes.
    QTest::newRow("empty text") << QJsonValue(QString());
    QTest::newRow("int") << QJsonValue(10810);
    QTest::newRow("negative int") << QJsonValue(-3);
    // 2 to the power 40 is 1099511627776, above the 32-bit range.
    QTest::newRow("64-bit reference") << QJsonValue(qint64(1) << 40);
    QTest::newRow("largest qint64") << QJsonValue(std::numeric_limits<qint64>::max());
    QTest::newRow("whole double") << QJsonValue(720.0);
    QTest::newRow("fraction") << QJsonValue(337.5);
    QTest::newRow("large double") << QJsonValue(1e20);
    QTest::newRow("small double") << QJsonValue(1.25e-7);
    QTest::newRow("true") << QJsonValue(true);
    QTest::newRow("false") << QJsonValue(false);
    QTest::newRow("null") << QJsonValue(QJsonValue::Null);
}

void TestOrderedJson::valuesAreWrittenAsQtWritesThem()
{
    QFETCH(QJsonValue, value);
    // The value is written as the single member of an object under key k, both by our writer and
    // by Qt in its compact form.
    const QByteArray ours = OrderedJsonObject().add(QStringLiteral("k"), value).toJson();
    const QByteArray qts = QJsonDocument(QJsonObject{{QStringLiteral("k"), value}}).toJson(QJsonDocument::Compact);
    // Qt writes {"k":V}; ours {"k": V}.
    QCOMPARE(ours, QByteArray(qts).replace("\"k\":", "\"k\": "));
    // Parsing our bytes back with QJsonDocument must give the same value, not just the
    // same-looking text.
    QCOMPARE(QJsonDocument::fromJson(ours).object().value(QStringLiteral("k")), value);
}

void TestOrderedJson::membersKeepTheirOrder()
{
    const QByteArray object = OrderedJsonObject()
                                  .add(QStringLiteral("zebra"), 1)
                                  .add(QStringLiteral("apple"), QStringLiteral("x"))
                                  .add(QStringLiteral("mango"), false)
                                  .toJson();
    // Members come out in the order add was called, zebra first; a QJsonObject would sort them by
    // key.
    QCOMPARE(object, QByteArray(R"({"zebra": 1, "apple": "x", "mango": false})"));

    const QByteArray document = OrderedJsonDocument()
                                    .add(QStringLiteral("count"), 2)
                                    .add(QStringLiteral("cards"), QList<OrderedJsonObject>{
                                                                      OrderedJsonObject().add(QStringLiteral("ref"), 7),
                                                                      OrderedJsonObject().add(QStringLiteral("ref"), 3)})
                                    .add(QStringLiteral("messages"), QList<OrderedJsonObject>{})
                                    .toJson();
    // The document is indented two spaces per level with one member per line. Each object in a
    // list stays on one line, an empty list is written [], and the text ends in a newline.
    QCOMPARE(document, QByteArray("{\n  \"count\": 2,\n  \"cards\": [\n    {\"ref\": 7},\n    {\"ref\": 3}\n  ],\n"
                                  "  \"messages\": []\n}\n"));
}

KIVCARDS_TEST_GUILESS_MAIN(TestOrderedJson)

#include "tst_orderedjson.moc"

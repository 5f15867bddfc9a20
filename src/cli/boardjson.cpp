/*
 * Builds the board command's JSON from a board snapshot and the collected dialog messages, with
 * keys in a fixed order through OrderedJsonObject. Panels are numbered from the layout's panel
 * count, cards follow the refresh outcome's list order, and messages keep the order they were
 * raised in.
 */
#include "cli/boardjson.h"

#include "board/boardsnapshot.h"
#include "cli/orderedjson.h"

namespace {

QList<OrderedJsonObject> panelsJson(const BoardSnapshot &snapshot)
{
    QList<OrderedJsonObject> panels;
    const BoardContents &contents = snapshot.outcome.contents;
    for (int panel = 1; panel <= snapshot.layout.geometry.panelCount(); ++panel) {
        // Headings are indexed from 0 but captions are keyed by panel number from 1; a missing
        // heading gives an empty string and a missing caption the panel's number, so panel 3
        // without one shows "3".
        panels.append(OrderedJsonObject()
                          .add(QStringLiteral("panel"), panel)
                          .add(QStringLiteral("heading"), snapshot.layout.headings.value(panel - 1))
                          .add(QStringLiteral("caption"), contents.panelCaptions.value(panel, QString::number(panel))));
    }
    return panels;
}

QList<OrderedJsonObject> cardsJson(const QList<PlacedCard> &cards)
{
    QList<OrderedJsonObject> objects;
    objects.reserve(cards.size());
    for (const PlacedCard &card : cards) {
        // Each card's values are copied unchanged; positions stay in twips, with ref and colour
        // written as 64-bit integers.
        objects.append(OrderedJsonObject()
                           .add(QStringLiteral("button"), card.button)
                           .add(QStringLiteral("ref"), qint64(card.ref))
                           .add(QStringLiteral("panel"), card.panel)
                           .add(QStringLiteral("top"), card.top)
                           .add(QStringLiteral("height"), card.height)
                           .add(QStringLiteral("caption"), card.caption)
                           .add(QStringLiteral("colour"), qint64(card.colour))
                           .add(QStringLiteral("black"), card.black)
                           .add(QStringLiteral("due"), card.due)
                           .add(QStringLiteral("tooltip"), card.toolTip));
    }
    return objects;
}

QList<OrderedJsonObject> messagesJson(const QList<CollectingDialogs::Message> &messages)
{
    QList<OrderedJsonObject> objects;
    for (const CollectingDialogs::Message &message : messages)
        objects.append(OrderedJsonObject()
                           .add(QStringLiteral("title"), message.title)
                           .add(QStringLiteral("text"), message.text));
    return objects;
}

}  // namespace

QByteArray boardJson(const BoardSnapshot &snapshot, const QList<CollectingDialogs::Message> &messages)
{
    // Keys appear in this order: date (ISO yyyy-MM-dd), panels, cards, messages.
    return OrderedJsonDocument()
        .add(QStringLiteral("date"), snapshot.date.toString(Qt::ISODate))
        .add(QStringLiteral("panels"), panelsJson(snapshot))
        .add(QStringLiteral("cards"), cardsJson(snapshot.outcome.contents.cards))
        .add(QStringLiteral("messages"), messagesJson(messages))
        .toJson();
}

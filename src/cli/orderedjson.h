#pragma once

#include <QByteArray>
#include <QJsonValue>
#include <QList>
#include <QPair>
#include <QString>

// A flat JSON object whose members keep the order they were added in
// (QJsonObject sorts its keys), written on one line. The text is written as
// the members are added, the same as QJsonDocument writes each value.
class OrderedJsonObject {
public:
    OrderedJsonObject &add(const QString &key, const QJsonValue &value);
    QByteArray toJson() const { return '{' + m_text + '}'; }

private:
    friend class OrderedJsonDocument;
    QByteArray m_text;  // the members, ", " between them
};

// A document of named members, each a value or a list of flat objects; lists
// are written one object to a line, so a board reads card by card.
class OrderedJsonDocument {
public:
    OrderedJsonDocument &add(const QString &key, const QJsonValue &value);
    OrderedJsonDocument &add(const QString &key, const QList<OrderedJsonObject> &objects);
    QByteArray toJson() const;

private:
    QList<QPair<QString, QByteArray>> m_members;  // key, written value
};

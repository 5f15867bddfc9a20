#include "cli/orderedjson.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace {

// A single value as JSON text (strings quoted and escaped).
QByteArray valueText(const QJsonValue &value)
{
    const QByteArray wrapped = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    return wrapped.mid(1, wrapped.size() - 2);
}

QByteArray member(const QString &key, const QByteArray &text)
{
    return valueText(key) + ": " + text;
}

}  // namespace

OrderedJsonObject &OrderedJsonObject::add(const QString &key, const QJsonValue &value)
{
    m_members.append({key, value});
    return *this;
}

QByteArray OrderedJsonObject::toJson() const
{
    QByteArrayList members;
    for (const auto &[key, value] : m_members)
        members << member(key, valueText(value));
    return "{" + members.join(", ") + "}";
}

OrderedJsonDocument &OrderedJsonDocument::add(const QString &key, const QJsonValue &value)
{
    m_members.append({key, valueText(value)});
    return *this;
}

OrderedJsonDocument &OrderedJsonDocument::add(const QString &key, const QList<OrderedJsonObject> &objects)
{
    if (objects.isEmpty()) {
        m_members.append({key, "[]"});
        return *this;
    }
    QByteArrayList lines;
    for (const OrderedJsonObject &object : objects)
        lines << "    " + object.toJson();
    m_members.append({key, "[\n" + lines.join(",\n") + "\n  ]"});
    return *this;
}

QByteArray OrderedJsonDocument::toJson() const
{
    QByteArrayList members;
    for (const auto &[key, text] : m_members)
        members << "  " + member(key, text);
    return "{\n" + members.join(",\n") + "\n}\n";
}

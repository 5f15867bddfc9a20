/*
 * Writes JSON text by hand so that members keep the order they were added in. OrderedJsonObject
 * appends "key": value pairs to its text without braces. OrderedJsonDocument stores each member as
 * ready text; its list form wraps each object in braces on its own indented line, and toJson puts
 * the members inside a two-space-indented top-level object.
 */
#include "cli/orderedjson.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <QLocale>
#include <QVariant>

#include <cmath>

namespace {

// A string as JSON text: quoted, with quotes, backslashes and control
// characters escaped and everything else as UTF-8.
void appendString(QByteArray &out, const QString &text)
{
    // UTF-8 bytes of 0x80 and above are copied as they are; only quotes, backslashes and bytes
    // below 0x20 are escaped.
    static const char hex[] = "0123456789abcdef";
    out += '"';
    const QByteArray utf8 = text.toUtf8();
    for (const char ch : utf8) {
        const auto c = static_cast<unsigned char>(ch);
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (c < 0x20) {
                out += "\\u00";
                out += hex[c >> 4];
                out += hex[c & 0xF];
            } else {
                out += ch;
            }
        }
    }
    out += '"';
}

// A single value as JSON text.
void appendValue(QByteArray &out, const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::String:
        appendString(out, value.toString());
        return;
    case QJsonValue::Bool:
        out += value.toBool() ? "true" : "false";
        return;
    case QJsonValue::Double: {
        // Held as an integer or as a double, as QJsonDocument tells them apart.
        const QVariant number = value.toVariant();
        if (number.typeId() == QMetaType::LongLong)
            out += QByteArray::number(number.toLongLong());
        else if (std::isfinite(number.toDouble()))
            out += QByteArray::number(number.toDouble(), 'g', QLocale::FloatingPointShortest);
        else
            out += "null";
        return;
    }
    case QJsonValue::Null:
        out += "null";
        return;
    default:  // arrays and objects are not written through here
        // Any other value is written by QJsonDocument inside a one-element array, and the brackets
        // are cut off.
        const QByteArray wrapped = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
        out += wrapped.mid(1, wrapped.size() - 2);
        return;
    }
}

QByteArray valueText(const QJsonValue &value)
{
    QByteArray text;
    appendValue(text, value);
    return text;
}

}  // namespace

OrderedJsonObject &OrderedJsonObject::add(const QString &key, const QJsonValue &value)
{
    // The ", " separator goes before every pair except the first.
    if (!m_text.isEmpty())
        m_text += ", ";
    appendString(m_text, key);
    m_text += ": ";
    appendValue(m_text, value);
    return *this;
}

OrderedJsonDocument &OrderedJsonDocument::add(const QString &key, const QJsonValue &value)
{
    m_members.append({key, valueText(value)});
    return *this;
}

OrderedJsonDocument &OrderedJsonDocument::add(const QString &key, const QList<OrderedJsonObject> &objects)
{
    // An empty list is written as "[]" on one line.
    if (objects.isEmpty()) {
        m_members.append({key, "[]"});
        return *this;
    }
    qsizetype size = 0;
    for (const OrderedJsonObject &object : objects)
        size += object.m_text.size() + 8;
    QByteArray text;
    text.reserve(size + 8);
    text += "[\n";
    for (const OrderedJsonObject &object : objects) {
        // The text is longer than "[\n" only once an object has been appended, so the separator
        // goes before every object but the first.
        if (text.size() > 2)
            text += ",\n";
        text += "    {";
        text += object.m_text;
        text += '}';
    }
    // The closing bracket is indented two spaces to line up with the member keys written by
    // toJson.
    text += "\n  ]";
    m_members.append({key, text});
    return *this;
}

QByteArray OrderedJsonDocument::toJson() const
{
    qsizetype size = 0;
    for (const auto &[key, text] : m_members)
        size += key.size() + text.size() + 8;
    QByteArray json;
    json.reserve(size + 4);
    json += "{\n";
    for (const auto &[key, text] : m_members) {
        // The same length test as in the list puts ",\n" before every member but the first.
        if (json.size() > 2)
            json += ",\n";
        json += "  ";
        appendString(json, key);
        json += ": ";
        json += text;
    }
    json += "\n}\n";
    return json;
}

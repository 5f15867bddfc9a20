#pragma once

#include <QString>
#include <exception>
#include <string>

// The program's error numbers. The data-access numbers keep their historical
// 32-bit values so that messages read the same as users know them.
namespace ErrorNumber {
constexpr qint32 FileNotFound = 53;
constexpr qint32 PermissionDenied = 70;
constexpr qint32 ProjectReadOnly = 75;  // a write to a project opened read-only
constexpr qint32 ObjectRequired = 424;
constexpr qint32 DataComponentsMissing = 430;
constexpr qint32 RecordLocked = 541;
constexpr qint32 DialogCancelled = 32755;
constexpr qint32 Unspecified = static_cast<qint32>(0x80004005u);    // file unusable / connection lost
constexpr qint32 TableMissing = static_cast<qint32>(0x80040E37u);   // not a project file
constexpr qint32 ColumnMissing = static_cast<qint32>(0x80040E10u);  // a column the program needs is absent
constexpr qint32 ValueRejected = static_cast<qint32>(0x80040E21u);  // a value the database refuses (too long ...)
constexpr qint32 SyntaxError = static_cast<qint32>(0x80040E14u);
}  // namespace ErrorNumber

// An error as every handler of the program sees it: a number, a readable
// description and the name of the component that raised it.
class KivError : public std::exception {
public:
    KivError(qint32 number, QString description, QString source = QStringLiteral("KivCards"))
        : m_number(number), m_description(std::move(description)), m_source(std::move(source)),
          m_what(QStringLiteral("%1 (%2)").arg(m_description).arg(m_number).toStdString())
    {
    }

    qint32 number() const { return m_number; }
    const QString &description() const { return m_description; }
    const QString &source() const { return m_source; }
    const char *what() const noexcept override { return m_what.c_str(); }

private:
    qint32 m_number;
    QString m_description;
    QString m_source;
    std::string m_what;
};

#pragma once

#include <QDate>
#include <QMap>
#include <QString>
#include <QStringList>

#include <stdexcept>

// Arguments that do not fit a command: the command prints its usage and
// ends with exit code 2.
class UsageError : public std::runtime_error {
public:
    explicit UsageError(const QString &message) : std::runtime_error(message.toStdString()), m_message(message) {}
    const QString &message() const { return m_message; }

private:
    QString m_message;
};

// A command's arguments: positional words and "--name value" (or
// "--name=value") options out of a known set. Anything else is a UsageError.
class CliArguments {
public:
    CliArguments(const QStringList &arguments, const QStringList &optionNames);

    const QStringList &positional() const { return m_positional; }
    // The one positional argument a command takes.
    QString single(const QString &what) const;

    bool has(const QString &name) const { return m_options.contains(name); }
    QString text(const QString &name, const QString &fallback = {}) const { return m_options.value(name, fallback); }
    // An integer option within [minimum, maximum].
    qint64 integer(const QString &name, qint64 fallback, qint64 minimum, qint64 maximum) const;
    // A date option written yyyy-MM-dd; an impossible date, or one outside
    // the dates a project holds, is a UsageError.
    QDate date(const QString &name, const QDate &fallback) const;

private:
    QStringList m_positional;
    QMap<QString, QString> m_options;
};

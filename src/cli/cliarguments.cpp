/*
 * Parses a command's words in one pass: a word not starting with "--" is positional, and each
 * option must be in the command's list, have a value and appear once. The accessors then read the
 * stored map, giving the fallback for an absent option and a UsageError for a value that does not
 * fit.
 */
#include "cli/cliarguments.h"

#include "store/daterange.h"
#include "store/sqlvalue.h"

CliArguments::CliArguments(const QStringList &arguments, const QStringList &optionNames)
{
    for (int i = 0; i < arguments.size(); ++i) {
        const QString &argument = arguments.at(i);
        if (!argument.startsWith(QStringLiteral("--"))) {
            m_positional << argument;
            continue;
        }
        QString name = argument.mid(2);
        QString value;
        const qsizetype equals = name.indexOf(QLatin1Char('='));
        if (equals >= 0) {
            value = name.mid(equals + 1);
            name = name.left(equals);
        } else if (i + 1 < arguments.size()) {
            // Without '=', the next word is the value even when it starts with "--", so "--user
            // --date" sets user to "--date".
            value = arguments.at(++i);
        } else {
            throw UsageError(QStringLiteral("--%1 needs a value").arg(name));
        }
        if (!optionNames.contains(name))
            throw UsageError(QStringLiteral("unknown option --%1").arg(name));
        // A repeated option is refused rather than overwritten.
        if (m_options.contains(name))
            throw UsageError(QStringLiteral("--%1 given twice").arg(name));
        m_options.insert(name, value);
    }
}

QString CliArguments::single(const QString &what) const
{
    if (m_positional.size() != 1)
        throw UsageError(m_positional.isEmpty() ? QStringLiteral("%1 missing").arg(what)
                                                : QStringLiteral("one %1 expected").arg(what));
    return m_positional.first();
}

qint64 CliArguments::integer(const QString &name, qint64 fallback, qint64 minimum, qint64 maximum) const
{
    if (!has(name))
        return fallback;
    bool ok = false;
    // toLongLong reads base 10 here, so "0x10" is refused.
    const qint64 value = text(name).toLongLong(&ok);
    if (!ok || value < minimum || value > maximum)
        throw UsageError(QStringLiteral("--%1 must be a whole number from %2 to %3").arg(name).arg(minimum).arg(maximum));
    return value;
}

QDate CliArguments::date(const QString &name, const QDate &fallback) const
{
    if (!has(name))
        return fallback;
    // fromIso gives nothing both for an impossible date and for one outside the project's range;
    // the message names that range.
    const auto value = DateRange::fromIso(text(name));
    if (!value)
        throw UsageError(QStringLiteral("--%1 must be a real date written YYYY-MM-DD, from %2 to %3, not %4")
                             .arg(name, SqlValue::date(DateRange::first()), SqlValue::date(DateRange::last()), text(name)));
    return *value;
}

/*
 * Writes and reads the workers' journals, one JSON object per line and one file per process
 * number. The writer appends each line with its type (t) and time (at). The reader groups intent,
 * note and outcome lines by seq into SoakWrite records, turns every outcome and read line into a
 * timing sample, collects reconnect times, notes whether an end line was written and counts torn
 * lines.
 */
#include "soak/soakjournal.h"

#include <QDateTime>
#include <QDir>
#include <QHash>
#include <QJsonDocument>

namespace SoakJournal {

QString fileName(const QString &folder, int process)
{
    // Process 7 gives worker-0007.jsonl, which matches the driver's worker-*.jsonl check.
    return QDir(folder).filePath(QStringLiteral("worker-%1.jsonl").arg(process, 4, 10, QLatin1Char('0')));
}

}  // namespace SoakJournal

SoakJournalWriter::SoakJournalWriter(const QString &path) : m_file(path)
{
    // Unbuffered: each write goes straight to the file, with nothing held back in the process.
    m_file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered);
}

void SoakJournalWriter::write(const QString &type, QJsonObject line)
{
    // These overwrite any t or at the caller put in.
    line.insert(QStringLiteral("t"), type);
    line.insert(QStringLiteral("at"), QDateTime::currentMSecsSinceEpoch());
    QByteArray bytes = QJsonDocument(line).toJson(QJsonDocument::Compact);
    bytes.append('\n');
    // One write: the line is in the file whole or (the machine going down)
    // not at all.
    m_file.write(bytes);
}

QString SoakWrite::result() const
{
    // Empty when no outcome was read.
    return outcome ? outcome->value(QStringLiteral("result")).toString() : QString();
}

bool SoakWrite::uncertain() const
{
    // No outcome (killed first) or a lost outcome means the write may or may not have reached the
    // project.
    return !outcome || result() == SoakJournal::Lost;
}

std::optional<QJsonValue> SoakWrite::lastNote(const QString &key) const
{
    // Searches from the newest note, so the last value given for the key wins.
    for (auto note = notes.crbegin(); note != notes.crend(); ++note)
        if (note->contains(key))
            return note->value(key);
    return std::nullopt;
}

namespace SoakJournalReader {

SoakJournalContents read(const QString &path)
{
    SoakJournalContents contents;
    QFile file(path);
    // A missing or unreadable file gives empty contents with no torn lines.
    if (!file.open(QIODevice::ReadOnly))
        return contents;
    QHash<qint64, qsizetype> writeAt;  // seq -> index in writes
    while (!file.atEnd()) {
        const QByteArray bytes = file.readLine();
        QJsonParseError error{};
        const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
        // A line without its newline counts as torn even when it parses, as a last line cut off by
        // a kill would be.
        if (error.error != QJsonParseError::NoError || !document.isObject() || !bytes.endsWith('\n')) {
            ++contents.tornLines;
            continue;
        }
        const QJsonObject line = document.object();
        const QString type = line.value(QStringLiteral("t")).toString();
        const qint64 seq = line.value(QStringLiteral("seq")).toInteger();
        // The process and login copied into later writes come from this line; intents read before
        // it keep the defaults.
        if (type == SoakJournal::Begin) {
            contents.process = line.value(QStringLiteral("process")).toInt();
            contents.login = line.value(QStringLiteral("login")).toString();
            contents.pid = line.value(QStringLiteral("pid")).toInteger();
        } else if (type == SoakJournal::Intent) {
            SoakWrite write;
            write.process = contents.process;
            write.login = contents.login;
            write.seq = seq;
            write.kind = line.value(QStringLiteral("kind")).toString();
            write.intent = line;
            // A repeated seq points later notes and outcomes at the newest write with that seq.
            writeAt.insert(seq, contents.writes.size());
            contents.writes.append(write);
        } else if (type == SoakJournal::Note) {
            // A note whose seq has no intent is dropped.
            if (const auto at = writeAt.constFind(seq); at != writeAt.constEnd())
                contents.writes[*at].notes.append(line);
        } else if (type == SoakJournal::Outcome || type == SoakJournal::Read) {
            if (type == SoakJournal::Outcome) {
                if (const auto at = writeAt.constFind(seq); at != writeAt.constEnd())
                    contents.writes[*at].outcome = line;
            }
            // Every outcome, even one without an intent, and every read becomes a timing sample.
            contents.samples.append({line.value(QStringLiteral("kind")).toString(),
                                     line.value(QStringLiteral("ms")).toDouble(),
                                     line.value(QStringLiteral("result")).toString(),
                                     line.value(QStringLiteral("message")).toString(),
                                     line.value(QStringLiteral("at")).toInteger()});
        } else if (type == SoakJournal::Reconnect) {
            contents.reconnectMs.append(line.value(QStringLiteral("ms")).toInteger());
        } else if (type == SoakJournal::End) {
            contents.ended = true;
        }
    }
    return contents;
}

}  // namespace SoakJournalReader

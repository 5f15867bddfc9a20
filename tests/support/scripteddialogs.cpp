/*
 * Each dialog first calls checkNoWriteOpen(), then records what was asked, then takes its answer
 * from the front of its own queue. A message with no queued answer gets its first button; the
 * other requests go through takeFront(), where an empty queue means a cancel. openFile() and
 * saveFile() share the files queue and fileRequests, while inputText() and inputPassword() share
 * the texts queue and record their titles in messages. clear() empties only the records: the
 * queued answers, whileShown and the watched connections all stay.
 */
#include "support/scripteddialogs.h"

#include "store/projectdatabase.h"

#include <QTest>

namespace {

DialogAnswer firstButton(MessageButtons buttons)
{
    // Example: YesNoCancel answers Yes and RetryCancel answers Retry; Ok, OkCancel and any other
    // set answer Ok.
    switch (buttons) {
    case MessageButtons::YesNo:
    case MessageButtons::YesNoCancel: return DialogAnswer::Yes;
    case MessageButtons::RetryCancel: return DialogAnswer::Retry;
    default: return DialogAnswer::Ok;
    }
}

template <typename T>
std::optional<T> takeFront(std::deque<std::optional<T>> &queue)
{
    // Both an empty queue and a queued std::nullopt give a cancel, so a test can script a cancel
    // between real answers.
    if (queue.empty())
        return std::nullopt;
    std::optional<T> value = std::move(queue.front());
    queue.pop_front();
    return value;
}

}  // namespace

void ScriptedDialogs::checkNoWriteOpen(const QString &what)
{
    for (const ProjectDatabase *db : std::as_const(m_watched)) {
        // Stops at the first watched connection inside a write, so one dialog adds at most one
        // entry. qFail only records the failure, and the dialog still goes on to answer.
        if (db->inWriteTransaction()) {
            shownInsideWrite << what;
            QTest::qFail(qPrintable(QStringLiteral("shown inside a write transaction: ") + what), __FILE__, __LINE__);
            return;
        }
    }
}

DialogAnswer ScriptedDialogs::message(const QString &title, const QString &text, MessageIcon icon,
                                      MessageButtons buttons)
{
    checkNoWriteOpen(title + QStringLiteral(": ") + text);
    messages.append({title, text, icon, buttons});
    // whileShown sees the message already recorded and runs before the answer is taken, so it can
    // still change the answers queue.
    if (whileShown)
        whileShown(messages.last());
    if (answers.empty())
        return firstButton(buttons);
    const DialogAnswer answer = answers.front();
    answers.pop_front();
    return answer;
}

std::optional<QString> ScriptedDialogs::openFile(const FileRequest &request)
{
    checkNoWriteOpen(request.title);
    fileRequests.append(request);
    return takeFront(files);
}

std::optional<QString> ScriptedDialogs::saveFile(const FileRequest &request)
{
    checkNoWriteOpen(request.title);
    fileRequests.append(request);
    return takeFront(files);
}

std::optional<quint32> ScriptedDialogs::chooseColour(const QString &title, quint32)
{
    checkNoWriteOpen(title);
    colourTitles.append(title);
    return takeFront(colours);
}

std::optional<QString> ScriptedDialogs::inputText(const QString &title, const QString &, const QString &)
{
    checkNoWriteOpen(title);
    // Text requests are recorded as messages with no text and OkCancel, so titles() lists them
    // too.
    messages.append({title, QString(), MessageIcon::None, MessageButtons::OkCancel});
    return takeFront(texts);
}

std::optional<QString> ScriptedDialogs::inputPassword(const QString &title, const QString &label)
{
    // The label is passed on and the initial text is empty, so a password request takes its answer
    // from the same texts queue.
    return inputText(title, label, QString());
}

QStringList ScriptedDialogs::titles() const
{
    QStringList list;
    for (const RecordedMessage &m : messages)
        list << m.title;
    return list;
}

void ScriptedDialogs::clear()
{
    shownInsideWrite.clear();
    messages.clear();
    fileRequests.clear();
    colourTitles.clear();
    beeps = 0;
}

#include "support/scripteddialogs.h"

namespace {

DialogAnswer firstButton(MessageButtons buttons)
{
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
    if (queue.empty())
        return std::nullopt;
    std::optional<T> value = std::move(queue.front());
    queue.pop_front();
    return value;
}

}  // namespace

DialogAnswer ScriptedDialogs::message(const QString &title, const QString &text, MessageIcon icon,
                                      MessageButtons buttons)
{
    messages.append({title, text, icon, buttons});
    if (answers.empty())
        return firstButton(buttons);
    const DialogAnswer answer = answers.front();
    answers.pop_front();
    return answer;
}

std::optional<QString> ScriptedDialogs::openFile(const FileRequest &request)
{
    fileRequests.append(request);
    return takeFront(files);
}

std::optional<QString> ScriptedDialogs::saveFile(const FileRequest &request)
{
    fileRequests.append(request);
    return takeFront(files);
}

std::optional<quint32> ScriptedDialogs::chooseColour(const QString &title, quint32)
{
    colourTitles.append(title);
    return takeFront(colours);
}

std::optional<QString> ScriptedDialogs::inputText(const QString &title, const QString &, const QString &)
{
    messages.append({title, QString(), MessageIcon::None, MessageButtons::OkCancel});
    return takeFront(texts);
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
    messages.clear();
    fileRequests.clear();
    colourTitles.clear();
    beeps = 0;
}

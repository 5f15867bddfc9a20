/*
 * Chooses the answer first, then runs a nested event loop for showForMs; depth counts the boxes
 * open now and maxDepth the most that were ever open at once.
 */
#include "support/eventloopdialogs.h"

#include <QEventLoop>
#include <QTimer>

DialogAnswer EventLoopDialogs::message(const QString &title, const QString &text, MessageIcon icon,
                                       MessageButtons buttons)
{
    const DialogAnswer answer = ScriptedDialogs::message(title, text, icon, buttons);
    ++depth;
    maxDepth = qMax(maxDepth, depth);
    QEventLoop loop;
    QTimer::singleShot(showForMs, &loop, &QEventLoop::quit);
    loop.exec();
    --depth;
    return answer;
}

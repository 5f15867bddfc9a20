#pragma once

#include "common/dialogs.h"

#include <QList>
#include <QString>

// One message box a rule wants shown: its title, text and icon. Rules return
// notices; dialogs show them through the Dialogs interface.
struct Notice {
    QString title;
    QString text;
    MessageIcon icon = MessageIcon::None;

    bool operator==(const Notice &) const = default;
};

inline void showNotice(Dialogs &dialogs, const Notice &notice)
{
    dialogs.message(notice.title, notice.text, notice.icon, MessageButtons::Ok);
}

inline void showNotices(Dialogs &dialogs, const QList<Notice> &notices)
{
    for (const Notice &notice : notices)
        showNotice(dialogs, notice);
}

/*
 * Records each message, then answers with a default button: Ok, Yes, or Cancel where Retry is
 * offered.
 */
#include "common/collectingdialogs.h"

DialogAnswer CollectingDialogs::message(const QString &title, const QString &text, MessageIcon icon,
                                        MessageButtons buttons)
{
    m_messages.append({title, text, icon});
    switch (buttons) {
    case MessageButtons::Ok:
    case MessageButtons::OkCancel:
        return DialogAnswer::Ok;
    case MessageButtons::YesNo:
    case MessageButtons::YesNoCancel:
        return DialogAnswer::Yes;
    case MessageButtons::RetryCancel:
        return DialogAnswer::Cancel;  // retrying unattended would never end
    }
    // Reached only for a buttons value outside the cases above.
    return DialogAnswer::Ok;
}

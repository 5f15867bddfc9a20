#pragma once

#include <QString>

// The pictures a user can choose as the pointer while a card is dragged. The
// program ships a few in the "Icons" folder beside it; "kivtray.ico" is the
// one a new user starts with.
namespace MoveIcons {

inline const QString FolderName = QStringLiteral("Icons");
inline const QString DefaultName = QStringLiteral("kivtray.ico");

// <programFolder>/Icons
QString folder(const QString &programFolder);
// <programFolder>/Icons/kivtray.ico
QString defaultIcon(const QString &programFolder);
// The icon to drag with: the chosen file when it exists, else the shipped
// default when it exists, else none.
QString inUse(const QString &chosen, const QString &programFolder);

}  // namespace MoveIcons

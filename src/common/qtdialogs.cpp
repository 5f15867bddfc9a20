/*
 * Shows Qt's message, file, colour and text-input dialogs behind the Dialogs interface,
 * translating between its enums and Qt's icons and buttons. Every public call first runs
 * refuseInsideWrite, which asks each registered condition and throws a KivError instead of opening
 * a window while any of them holds. File filters written as description|pattern pairs are turned
 * into Qt's ";;" form before a file dialog opens. A cancelled dialog comes back as std::nullopt
 * rather than as an empty value.
 */
#include "common/qtdialogs.h"

#include "common/colour.h"
#include "common/kiverror.h"

#include <QApplication>
#include <QColorDialog>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>

namespace {

// MessageIcon::None, and any value outside the listed cases, falls through to QMessageBox::NoIcon.
QMessageBox::Icon toQtIcon(MessageIcon icon)
{
    switch (icon) {
    case MessageIcon::Information: return QMessageBox::Information;
    case MessageIcon::Warning: return QMessageBox::Warning;
    case MessageIcon::Critical: return QMessageBox::Critical;
    case MessageIcon::Question: return QMessageBox::Question;
    case MessageIcon::None: break;
    }
    return QMessageBox::NoIcon;
}

// MessageButtons::Ok, and any unlisted value, gives a box with a single Ok button.
QMessageBox::StandardButtons toQtButtons(MessageButtons buttons)
{
    switch (buttons) {
    case MessageButtons::OkCancel: return QMessageBox::Ok | QMessageBox::Cancel;
    case MessageButtons::YesNo: return QMessageBox::Yes | QMessageBox::No;
    case MessageButtons::YesNoCancel: return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    case MessageButtons::RetryCancel: return QMessageBox::Retry | QMessageBox::Cancel;
    case MessageButtons::Ok: break;
    }
    return QMessageBox::Ok;
}

// Qt's Ok, and any other value the box returns, maps to DialogAnswer::Ok, so a caller never sees
// an answer outside the enum.
DialogAnswer fromQtButton(int button)
{
    switch (button) {
    case QMessageBox::Yes: return DialogAnswer::Yes;
    case QMessageBox::No: return DialogAnswer::No;
    case QMessageBox::Cancel: return DialogAnswer::Cancel;
    case QMessageBox::Retry: return DialogAnswer::Retry;
    default: return DialogAnswer::Ok;
    }
}

}  // namespace

// The checks run in the order they were registered; the first that reports an open write throws,
// so later ones are not asked. The thrown description ends with the window's name in parentheses,
// e.g. InsideWriteText followed by (the colour dialog "Card colour").
void QtDialogs::refuseInsideWrite(const QString &what) const
{
    for (const WriteOpen &writeOpen : m_writeChecks) {
        if (writeOpen()) {
            qCritical("KivCards: refused to show %s inside a write transaction", qUtf8Printable(what));
            throw KivError(ErrorNumber::DialogCancelled, InsideWriteText + QStringLiteral(" (") + what
                                                             + QLatin1Char(')'));
        }
    }
}

DialogAnswer QtDialogs::message(const QString &title, const QString &text, MessageIcon icon,
                                MessageButtons buttons)
{
    // Without a title, the first 60 characters of the text name the refused message in the error.
    refuseInsideWrite(QStringLiteral("the message \"%1\"").arg(title.isEmpty() ? text.left(60) : title));
    QMessageBox box(toQtIcon(icon), title, text, toQtButtons(buttons), m_parent);
    return fromQtButton(box.exec());
}

QString QtDialogs::toQtFilter(const QString &filter)
{
    // E.g. "mdb Files (*.mdb) |*.mdb" splits into "mdb Files (*.mdb) " and "*.mdb"; the
    // description already holds "(" and stays "mdb Files (*.mdb)". "Text|*.txt" becomes "Text
    // (*.txt)". An odd last part is dropped, and a filter without any "|" comes back unchanged.
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList qtFilters;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString description = parts.at(i).trimmed();
        const QString pattern = parts.at(i + 1).trimmed();
        if (!description.contains(QLatin1Char('(')))
            description += QStringLiteral(" (%1)").arg(pattern);
        qtFilters << description;
    }
    if (qtFilters.isEmpty())
        return filter;
    return qtFilters.join(QStringLiteral(";;"));
}

std::optional<QString> QtDialogs::openFile(const FileRequest &request)
{
    refuseInsideWrite(QStringLiteral("the file dialog \"%1\"").arg(request.title));
    const QString name = QFileDialog::getOpenFileName(m_parent, request.title, request.directory,
                                                      toQtFilter(request.filter));
    // Qt returns a null string when the user cancels, so the test is for null rather than for
    // empty.
    if (name.isNull())
        return std::nullopt;
    return name;
}

std::optional<QString> QtDialogs::saveFile(const FileRequest &request)
{
    refuseInsideWrite(QStringLiteral("the file dialog \"%1\"").arg(request.title));
    const QString name = QFileDialog::getSaveFileName(m_parent, request.title, request.directory,
                                                      toQtFilter(request.filter));
    // Same cancel rule as the open dialog: only a null name means no file was chosen.
    if (name.isNull())
        return std::nullopt;
    return name;
}

std::optional<quint32> QtDialogs::chooseColour(const QString &title, quint32 initial)
{
    refuseInsideWrite(QStringLiteral("the colour dialog \"%1\"").arg(title));
    const QColor chosen = QColorDialog::getColor(colourFromBgr(initial), m_parent, title);
    // An invalid colour means the user cancelled; otherwise the colour goes back in the same BGR
    // integer form it came in.
    if (!chosen.isValid())
        return std::nullopt;
    return bgrFromColour(chosen);
}

std::optional<QString> QtDialogs::inputText(const QString &title, const QString &label,
                                            const QString &initial)
{
    refuseInsideWrite(QStringLiteral("the input dialog \"%1\"").arg(title));
    bool ok = false;
    const QString text = QInputDialog::getText(m_parent, title, label, QLineEdit::Normal, initial, &ok);
    // ok is false when the user cancels; an accepted empty entry still comes back as an empty
    // string, not as nullopt.
    if (!ok)
        return std::nullopt;
    return text;
}

std::optional<QString> QtDialogs::inputPassword(const QString &title, const QString &label)
{
    refuseInsideWrite(QStringLiteral("the password box \"%1\"").arg(title));
    bool ok = false;
    // The password box starts empty and hides what is typed; cancel gives nullopt as for
    // inputText.
    const QString text = QInputDialog::getText(m_parent, title, label, QLineEdit::Password, QString(), &ok);
    if (!ok)
        return std::nullopt;
    return text;
}

void QtDialogs::beep() { QApplication::beep(); }

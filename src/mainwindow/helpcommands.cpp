/*
 * Wires the Help menu's actions, found by object name, to the manual, the web-site item and the
 * About box, and opens files through a replaceable URL opener. An empty program folder or opener
 * takes the defaults: the install layout under the application directory, and DesktopOpener::open.
 * showManual checks that the manual page exists as a file before opening it. It reports either a
 * missing file or an opener that failed.
 */
#include "mainwindow/helpcommands.h"

#include "common/desktopopener.h"
#include "common/dialogs.h"
#include "common/installlayout.h"
#include "editor/opendocument.h"
#include "mainwindow/aboutwindow.h"
#include "store/appcontext.h"

#include <QAction>
#include <QCoreApplication>
#include <QFileInfo>

HelpCommands::HelpCommands(AppContext &context, QWidget *window, QString programFolder, UrlOpener opener,
                           QObject *parent)
    : QObject(parent), m_context(context), m_window(window),
      m_programFolder(programFolder.isEmpty() ? InstallLayout::filesFolder(QCoreApplication::applicationDirPath())
                                             : std::move(programFolder)),
      m_opener(opener ? std::move(opener) : UrlOpener(&DesktopOpener::open))
{
}

void HelpCommands::connectMenu(QObject &actionRoot)
{
    const struct {
        const char *name;
        void (HelpCommands::*command)();
    } items[] = {
        {"mnuHelpT", &HelpCommands::showManual},
        {"mnuHelpZ", &HelpCommands::showWebSite},
    };
    // Actions missing from actionRoot are skipped without error, and each one found is enabled.
    // About is connected by a lambda because showAbout returns a value and so does not fit the
    // table's void member-pointer type.
    for (const auto &entry : items) {
        if (QAction *action = actionRoot.findChild<QAction *>(QString::fromLatin1(entry.name))) {
            action->setEnabled(true);
            connect(action, &QAction::triggered, this, entry.command);
        }
    }
    if (QAction *about = actionRoot.findChild<QAction *>(QStringLiteral("mnuHelpA"))) {
        about->setEnabled(true);
        connect(about, &QAction::triggered, this, [this] { showAbout(); });
    }
}

QString HelpCommands::manualPath() const
{
    return InstallLayout::manualPage(m_programFolder);
}

QString HelpCommands::manualMissingText(const QString &path)
{
    return joinLines({QStringLiteral("The file you require ") + path + QStringLiteral(" can not be found"),
                      QStringLiteral("Try and locate it yourself or reinstall the Help files into this directory")});
}

void HelpCommands::showManual()
{
    const QString path = manualPath();
    // isFile is false both for a missing path and for a folder, so either case gets the not-found
    // message naming the path.
    if (!QFileInfo(path).isFile()) {
        m_context.dialogs.message(QString(), manualMissingText(path));
        return;
    }
    // A file address of its own: a folder name with an at sign is no mail
    // address.
    if (!m_opener(QUrl::fromLocalFile(path)))
        m_context.dialogs.message(QString(), noViewerText(path));
}

QString HelpCommands::noViewerText(const QString &path)
{
    return joinLines({QStringLiteral("No web browser could be started to show the manual."),
                      QStringLiteral("The manual is the file ") + path,
                      QStringLiteral("in the folder ") + QFileInfo(path).absolutePath(),
                      QStringLiteral("Open it in any web browser.")});
}

// The program has no web site of its own: the item shows the manual.
void HelpCommands::showWebSite() { showManual(); }

AboutDialog *HelpCommands::showAbout()
{
    // The dialog is modeless and frees itself on close, so the returned pointer is valid only
    // until the user closes it.
    auto *about = new AboutDialog(m_context, m_window);
    about->setAttribute(Qt::WA_DeleteOnClose);
    about->show();
    return about;
}

void HelpCommands::openDocument(const QString &text) { OpenDocument::open(m_context.dialogs, text, m_opener); }

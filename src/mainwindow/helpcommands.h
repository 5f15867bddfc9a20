#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <functional>

class AboutDialog;
class QWidget;
struct AppContext;

// The Help menu: the manual (an HTML manual beside the program or where it is
// installed, see common/installlayout; opened in the browser), the web site
// and the About window. Also OpenDocument, which hands a text to the system:
// a file, a web address, or a mail address (a text with an at sign, opened as
// "mailto:" + the text).
class HelpCommands : public QObject {
    Q_OBJECT
public:
    // Hands an address to the system's browser, mail program or file viewer.
    using UrlOpener = std::function<bool(const QUrl &url)>;

    // programFolder: the folder of the program's files, by which the manual
    // is found (InstallLayout::manualFolder); empty for the running
    // program's. opener: empty for the desktop's own.
    explicit HelpCommands(AppContext &context, QWidget *window = nullptr, QString programFolder = {},
                          UrlOpener opener = {}, QObject *parent = nullptr);

    // Connects mnuHelpT, mnuHelpZ and mnuHelpA under actionRoot and enables
    // them.
    void connectMenu(QObject &actionRoot);

    // "KivCards Help"; when no browser can show it, says where the manual is.
    void showManual();
    // "KivCards on the Web": the manual, as "KivCards Help".
    void showWebSite();
    // "About", modeless.
    AboutDialog *showAbout();

    // OpenDocument (see editor/opendocument.h): an empty text does nothing,
    // a text that opens nothing says so; the handler's answer is not
    // examined.
    void openDocument(const QString &text);

    QString manualPath() const;
    static QString manualMissingText(const QString &path);
    // Said when no browser takes the manual: where the manual is.
    static QString noViewerText(const QString &path);

private:
    AppContext &m_context;
    QPointer<QWidget> m_window;
    QString m_programFolder;
    UrlOpener m_opener;
};

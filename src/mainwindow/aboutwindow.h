#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

struct AppContext;

// The operating system's own system-information tool, where it has one.
struct SystemInfoTool {
    QString program;
    QStringList arguments;

    using Finder = std::function<QString(const QString &name)>;  // full path of a program, or empty
    using Launcher = std::function<bool(const QString &program, const QStringList &arguments)>;

    // The first tool the system has, looked up with find (the program
    // search path by default); nothing when there is none.
    static std::optional<SystemInfoTool> find(const Finder &finder = {});
    // The system's description, shown when it has no tool.
    static QString summary();
};

// The About window: the program's title, its version, the signed-on user, and
// a button that starts the system's information tool.
class AboutDialog : public QDialog {
    Q_OBJECT
public:
    static inline const QString Title = QStringLiteral("About KivCards");

    explicit AboutDialog(AppContext &context, QWidget *parent = nullptr);

    // "Version 0.1.0" from the build's version.
    static QString versionText();
    // "Signed on as ..." for the signed-on user.
    static QString userText(const QString &userId);

    // How the tool is found and started (tests replace them).
    void setToolFinder(SystemInfoTool::Finder finder) { m_finder = std::move(finder); }
    void setLauncher(SystemInfoTool::Launcher launcher) { m_launcher = std::move(launcher); }

    void showSystemInformation();

private:
    AppContext &m_context;
    SystemInfoTool::Finder m_finder;
    SystemInfoTool::Launcher m_launcher;
};

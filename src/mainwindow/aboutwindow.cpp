/*
 * Builds the About window and its System Info button. The button asks SystemInfoTool::find for the
 * first information tool the platform has installed and starts it through the launcher; when no
 * tool is found or the launch fails, it shows a text summary from QSysInfo instead. The finder and
 * launcher are std::function members, so a caller can swap them before showSystemInformation runs.
 */
#include "mainwindow/aboutwindow.h"

#include "common/dialogs.h"
#include "store/appcontext.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QSysInfo>
#include <QVBoxLayout>

namespace {

// The tools each kind of system offers, best first.
QList<SystemInfoTool> candidates()
{
#if defined(Q_OS_WIN)
    return {{QStringLiteral("msinfo32"), {}}};
#elif defined(Q_OS_MACOS)
    // On macOS the program is open, which starts the System Information application by its name.
    return {{QStringLiteral("open"), {QStringLiteral("-a"), QStringLiteral("System Information")}}};
#else
    // On other systems the desktop tools are tried in this order, and the first one found on the
    // search path wins.
    return {{QStringLiteral("kinfocenter"), {}},
            {QStringLiteral("hardinfo2"), {}},
            {QStringLiteral("hardinfo"), {}},
            {QStringLiteral("gnome-control-center"), {QStringLiteral("info-overview")}}};
#endif
}

}  // namespace

std::optional<SystemInfoTool> SystemInfoTool::find(const Finder &finder)
{
    // An empty finder falls back to QStandardPaths::findExecutable, which gives an empty string
    // for a program it cannot find.
    const Finder lookUp = finder ? finder : [](const QString &name) { return QStandardPaths::findExecutable(name); };
    for (const SystemInfoTool &tool : candidates()) {
        const QString path = lookUp(tool.program);
        if (!path.isEmpty())
            return SystemInfoTool{path, tool.arguments};
    }
    return std::nullopt;
}

QString SystemInfoTool::summary()
{
    // One line each for the product name, the kernel, the CPU architecture, the host name and the
    // Qt version in use, joined by joinLines.
    return joinLines({QSysInfo::prettyProductName(),
                      QStringLiteral("Kernel: ") + QSysInfo::kernelType() + QStringLiteral(" ")
                          + QSysInfo::kernelVersion(),
                      QStringLiteral("Architecture: ") + QSysInfo::currentCpuArchitecture(),
                      QStringLiteral("Host: ") + QSysInfo::machineHostName(),
                      QStringLiteral("Qt: ") + QString::fromLatin1(qVersion())});
}

QString AboutDialog::versionText() { return QStringLiteral("Version ") + QStringLiteral(KIVCARDS_VERSION); }

QString AboutDialog::userText(const QString &userId)
{
    return userId.isEmpty() ? QStringLiteral("No user signed on") : QStringLiteral("Signed on as ") + userId;
}

AboutDialog::AboutDialog(AppContext &context, QWidget *parent)
    : QDialog(parent), m_context(context),
      m_launcher([](const QString &program, const QStringList &arguments) {
          // The default launcher starts the tool detached, so it outlives this dialog, and it
          // returns false when the program could not start.
          return QProcess::startDetached(program, arguments);
      })
{
    setObjectName(QStringLiteral("frmAbout"));
    setWindowTitle(Title);

    auto *layout = new QVBoxLayout(this);
    auto *title = new QLabel(QStringLiteral("KivCards"));
    title->setObjectName(QStringLiteral("lblTitle"));
    QFont font = title->font();
    font.setPointSizeF(font.pointSizeF() * 2);
    font.setBold(true);
    title->setFont(font);
    layout->addWidget(title);

    auto *description = new QLabel(QStringLiteral("An electronic T card planning board"));
    description->setObjectName(QStringLiteral("lblDescription"));
    layout->addWidget(description);

    auto *version = new QLabel(versionText());
    version->setObjectName(QStringLiteral("lblVersion"));
    layout->addWidget(version);

    auto *user = new QLabel(userText(context.session.userId));
    user->setObjectName(QStringLiteral("lblUser"));
    layout->addWidget(user);

    auto *system = new QPushButton(QStringLiteral("&System Info..."));
    system->setObjectName(QStringLiteral("cmdSysInfo"));
    connect(system, &QPushButton::clicked, this, &AboutDialog::showSystemInformation);
    auto *ok = new QPushButton(QStringLiteral("OK"));
    ok->setObjectName(QStringLiteral("cmdOK"));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::close);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(system);
    buttons->addWidget(ok);
    layout->addLayout(buttons);
}

void AboutDialog::showSystemInformation()
{
    if (const std::optional<SystemInfoTool> tool = SystemInfoTool::find(m_finder)) {
        // A null launcher counts as a failed launch, so the summary is shown instead.
        if (m_launcher && m_launcher(tool->program, tool->arguments))
            return;
    }
    m_context.dialogs.message(QStringLiteral("System Information"), SystemInfoTool::summary(),
                              MessageIcon::Information);
}

/*
 * Builds the server project dialog's four fields and turns them into a project address: location()
 * composes the URI through ProjectLocation and refuses it when the database is empty or the URI
 * does not parse back, and updateOk reruns that check to enable or disable the Open button.
 */
#include "location/serverprojectdialog.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

ServerProjectDialog::ServerProjectDialog(QWidget *parent)
    : QDialog(parent), m_host(new QLineEdit(this)), m_port(new QSpinBox(this)), m_database(new QLineEdit(this)),
      m_login(new QLineEdit(this))
{
    setWindowTitle(Title);
    setObjectName(QStringLiteral("frmServerProject"));
    m_host->setObjectName(QStringLiteral("txtServerHost"));
    m_host->setPlaceholderText(QStringLiteral("localhost, a host name or a socket folder"));
    m_port->setObjectName(QStringLiteral("txtServerPort"));
    m_port->setRange(1, 65535);
    m_port->setValue(ProjectLocation::DefaultPort);
    m_database->setObjectName(QStringLiteral("txtServerDatabase"));
    m_login->setObjectName(QStringLiteral("txtServerLogin"));
    m_login->setPlaceholderText(QStringLiteral("your login on this computer"));

    auto *form = new QFormLayout(this);
    form->addRow(QStringLiteral("&Server:"), m_host);
    form->addRow(QStringLiteral("&Port:"), m_port);
    form->addRow(QStringLiteral("&Database:"), m_database);
    form->addRow(QStringLiteral("&Login:"), m_login);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    m_ok = buttons->button(QDialogButtonBox::Ok);
    m_ok->setText(QStringLiteral("&Open"));
    form->addRow(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Only edits to the database field rerun the check; the other fields change what location()
    // returns, but the button follows only when the database text changes.
    connect(m_database, &QLineEdit::textChanged, this, &ServerProjectDialog::updateOk);
    updateOk();
}

void ServerProjectDialog::setServer(const ProjectLocation::Server &server)
{
    m_host->setText(server.host);
    // A port of 0 or less counts as unset and shows the default port.
    m_port->setValue(server.port > 0 ? server.port : ProjectLocation::DefaultPort);
    m_database->setText(server.database);
    m_login->setText(server.user);
}

std::optional<QString> ServerProjectDialog::location() const
{
    ProjectLocation::Server server;
    server.host = m_host->text().trimmed();
    // The default port is passed on as -1 rather than as its number; setServer reads any port of 0
    // or less back as the default.
    server.port = m_port->value() == ProjectLocation::DefaultPort ? -1 : m_port->value();
    server.database = m_database->text().trimmed();
    server.user = m_login->text().trimmed();
    const QString uri = ProjectLocation::uri(server);
    // A URI that does not parse back through ProjectLocation::parse gives nothing, just as an
    // empty database does.
    if (server.database.isEmpty() || !ProjectLocation::parse(uri))
        return std::nullopt;
    return uri;
}

void ServerProjectDialog::updateOk()
{
    m_ok->setEnabled(location().has_value());
}

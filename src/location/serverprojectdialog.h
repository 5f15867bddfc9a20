#pragma once

#include "store/projectlocation.h"

#include <QDialog>

#include <optional>

class QLineEdit;
class QPushButton;
class QSpinBox;

// "Open Server Project": the address of a project on a PostgreSQL server
// (host or socket folder, port, database and the database login). The
// password is not asked here: the server asks for one when it wants it, and
// ~/.pgpass, PGPASSWORD or the desktop's single sign-on usually answer first.
class ServerProjectDialog : public QDialog {
    Q_OBJECT
public:
    static inline const QString Title = QStringLiteral("Open Server Project");

    explicit ServerProjectDialog(QWidget *parent = nullptr);

    // Fills the fields from a remembered address.
    void setServer(const ProjectLocation::Server &server);
    // The address the fields make; nothing while the database is empty.
    std::optional<QString> location() const;

private:
    void updateOk();

    QLineEdit *m_host;
    QSpinBox *m_port;
    QLineEdit *m_database;
    QLineEdit *m_login;
    QPushButton *m_ok = nullptr;
};

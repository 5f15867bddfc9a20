#pragma once

#include "common/errornumbers.h"

#include <QString>
#include <exception>
#include <string>


// An error as every handler of the program sees it: a number, a readable
// description and the name of the component that raised it.
class KivError : public std::exception {
public:
    KivError(qint32 number, QString description, QString source = QStringLiteral("KivCards"))
        : m_number(number), m_description(std::move(description)), m_source(std::move(source)),
          // One substitution: a description holding "%1" stays as it is.
          m_what(QStringLiteral("%1 (%2)").arg(m_description, QString::number(m_number)).toStdString())
    {
    }

    qint32 number() const { return m_number; }
    const QString &description() const { return m_description; }
    const QString &source() const { return m_source; }
    const char *what() const noexcept override { return m_what.c_str(); }

    // What the layer below said in its own words (SQLite's text), for the
    // error report's detail; empty when the description says it all.
    const QString &detail() const { return m_detail; }
    KivError &withDetail(QString detail)
    {
        m_detail = std::move(detail);
        return *this;
    }

private:
    qint32 m_number;
    QString m_description;
    QString m_source;
    QString m_detail;
    std::string m_what;
};

// What error ConnectionLost says: a project's server connection went.
inline const QString ConnectionLostText = QStringLiteral(
    "The connection to the KivCards server was lost. KivCards reconnects when the server is back; nothing that was"
    " committed is lost.");

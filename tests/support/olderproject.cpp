#include "support/olderproject.h"

#include "store/schema.h"

#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTextStream>

#include <stdexcept>

// The scripts are compiled in (support/schemafixtures.qrc).
static void initFixtures() { Q_INIT_RESOURCE(schemafixtures); }

namespace OlderProject {

namespace {

// A plain connection that may create the file: the fixtures are made as the
// earlier versions made them, not through the program's own opening.
class PlainConnection {
public:
    explicit PlainConnection(const QString &path) : m_name(QStringLiteral("older-project-%1").arg(++s_count))
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        db.setDatabaseName(path);
        if (!db.open())
            throw std::runtime_error(db.lastError().text().toStdString());
    }
    ~PlainConnection()
    {
        QSqlDatabase::database(m_name, false).close();
        QSqlDatabase::removeDatabase(m_name);
    }
    void exec(const QString &sql)
    {
        QSqlQuery query(QSqlDatabase::database(m_name, false));
        if (!query.exec(sql))
            throw std::runtime_error((sql + QStringLiteral(": ") + query.lastError().text()).toStdString());
    }
    QStringList columnsOf(const QString &table)
    {
        QSqlQuery query(QSqlDatabase::database(m_name, false));
        query.exec(QStringLiteral("SELECT name FROM main.pragma_table_info('%1')").arg(table));
        QStringList names;
        while (query.next())
            names << query.value(0).toString();
        return names;
    }

private:
    static inline int s_count = 0;
    QString m_name;
};

}  // namespace

void runScript(const QString &path, const QString &scriptName)
{
    initFixtures();
    QFile script(QStringLiteral(":/schemafixtures/") + scriptName);
    if (!script.open(QIODevice::ReadOnly | QIODevice::Text))
        throw std::runtime_error("missing fixture script " + scriptName.toStdString());
    PlainConnection db(path);
    // One statement to a line; "--" starts a comment line.
    QTextStream lines(&script);
    while (!lines.atEnd()) {
        const QString line = lines.readLine().trimmed();
        if (!line.isEmpty() && !line.startsWith(QStringLiteral("--")))
            db.exec(line);
    }
}

void make(const QString &path, int version)
{
    for (int v = 1; v <= version; ++v)
        runScript(path, QStringLiteral("v%1.sql").arg(v));
    // The settings rows of a project made new: they have kept their columns.
    QTemporaryDir scratch;
    const QString fresh = scratch.filePath(QStringLiteral("fresh.mdb"));
    Schema::createProject(fresh, QStringLiteral("tester"));
    PlainConnection db(path);
    db.exec(QStringLiteral("ATTACH DATABASE '%1' AS fresh").arg(QString(fresh).replace(QLatin1Char('\''), QStringLiteral("''"))));
    // The columns the older file has (a later version may have added some).
    for (const QString &table : {QStringLiteral("tblPanel"), QStringLiteral("tblOrg"), QStringLiteral("tblTCA"),
                                 QStringLiteral("tblColours")}) {
        const QString columns = db.columnsOf(table).join(QLatin1Char(','));
        db.exec(QStringLiteral("INSERT INTO main.%1 (%2) SELECT %2 FROM fresh.%1").arg(table, columns));
    }
    db.exec(QStringLiteral("DETACH DATABASE fresh"));
}

}  // namespace OlderProject

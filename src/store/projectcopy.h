#pragma once

#include <QList>
#include <QString>

// Copies a whole project from one location to another: a file to a server,
// a server to a file, or either to its own kind. The cards keep their
// references; panels, settings, views, colours, flip rows, users and the
// card history come along. Every row is written in one transaction on the
// destination and the rows are counted against the source before it
// commits, so a copy that fails leaves the destination as it was.
//
// The source is only read (an older file is read as it is). A destination
// that already holds a project is refused unless replace is set; a file
// destination is written under a private name and renamed into place once
// complete.
class ProjectCopy {
public:
    struct TableCount {
        QString table;
        qint64 rows = 0;
    };

    ProjectCopy(QString source, QString destination, bool replace)
        : m_source(std::move(source)), m_destination(std::move(destination)), m_replace(replace)
    {
    }

    // Throws KivError when the source cannot be read, the destination
    // holds a project and replace is not set, or the counts disagree.
    QList<TableCount> run();

    // The tables copied, in the order they are written.
    static const QStringList &tables();

private:
    QString m_source;
    QString m_destination;
    bool m_replace;
};

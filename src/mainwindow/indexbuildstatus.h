#pragma once

#include "store/fulltextindex.h"

#include <QString>
#include <QWidget>

class IndexBuildJob;
class QLabel;
class QStatusBar;
class QToolButton;

// The quiet line in the main window's status bar while the word index of the
// open project is built in the background: how far it has got, and a button
// that stops the build (the next opening of the project goes on with it).
// Shown while a build runs, hidden otherwise.
class IndexBuildStatus : public QWidget {
    Q_OBJECT
public:
    IndexBuildStatus(IndexBuildJob &job, QStatusBar &bar);

    static inline const QString Label = QStringLiteral("Indexing the words of the KivCards for Find");
    static inline const QString StopCaption = QStringLiteral("Stop");
    static inline const QString StoppedText =
        QStringLiteral("Indexing stopped; Find works without the index, and the indexing goes on the next time "
                       "this project is opened.");
    static QString progressText(qint64 cardsDone, qint64 cards);
    static QString unfinishedText(const QString &reason);

private:
    void showProgress(qint64 cardsDone, qint64 cards);
    void showEnd(IndexBuild::Outcome outcome, const QString &reason);

    IndexBuildJob &m_job;
    QStatusBar &m_bar;
    QLabel *m_text = nullptr;
    QToolButton *m_stop = nullptr;
};

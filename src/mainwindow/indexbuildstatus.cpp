/*
 * Builds the status-bar widget for the background word-index build: a label with the progress, and
 * a Stop button wired to the job's cancel. The job's progressed signal fills in the label and
 * shows the widget. Its finished signal hides the widget again. For a stopped build, or an
 * unavailable one that gives a reason, it also leaves a line in the bar for 15 seconds.
 */
#include "mainwindow/indexbuildstatus.h"

#include "store/indexbuildjob.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QStatusBar>
#include <QToolButton>

namespace {
// How long the line about a stopped or unfinished build stays.
constexpr int EndMessageMs = 15000;
}  // namespace

IndexBuildStatus::IndexBuildStatus(IndexBuildJob &job, QStatusBar &bar) : QWidget(&bar), m_job(job), m_bar(bar)
{
    setObjectName(QStringLiteral("staIndexBuild"));
    m_text = new QLabel(this);
    m_text->setObjectName(QStringLiteral("lblIndexBuild"));
    m_stop = new QToolButton(this);
    m_stop->setObjectName(QStringLiteral("cmdStopIndexBuild"));
    m_stop->setText(StopCaption);
    m_stop->setAutoRaise(true);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_text);
    layout->addWidget(m_stop);
    // A stretch of 1 lets the line take the bar's spare width. The widget stays hidden until the
    // first progress arrives.
    bar.addWidget(this, 1);
    hide();

    connect(m_stop, &QToolButton::clicked, &m_job, &IndexBuildJob::cancel);
    connect(&m_job, &IndexBuildJob::progressed, this, &IndexBuildStatus::showProgress);
    connect(&m_job, &IndexBuildJob::finished, this, &IndexBuildStatus::showEnd);
}

QString IndexBuildStatus::progressText(qint64 cardsDone, qint64 cards)
{
    const QLocale locale;
    // The counts follow the user's locale. For example, 1234 of 5000 in an English locale reads
    // "…for Find: 1,234 of 5,000 ...".
    return QStringLiteral("%1: %2 of %3 ...").arg(Label, locale.toString(cardsDone), locale.toString(cards));
}

QString IndexBuildStatus::unfinishedText(const QString &reason)
{
    return QStringLiteral("Indexing could not be finished now (%1); Find works without the index.").arg(reason);
}

void IndexBuildStatus::showProgress(qint64 cardsDone, qint64 cards)
{
    m_text->setText(progressText(cardsDone, cards));
    show();
}

void IndexBuildStatus::showEnd(IndexBuild::Outcome outcome, const QString &reason)
{
    // The widget goes in every case, and the bar's own message takes its place.
    hide();
    // A finished build leaves no line. So does an Unavailable outcome whose reason is empty.
    if (outcome == IndexBuild::Outcome::Stopped)
        m_bar.showMessage(StoppedText, EndMessageMs);
    else if (outcome == IndexBuild::Outcome::Unavailable && !reason.isEmpty())
        m_bar.showMessage(unfinishedText(reason), EndMessageMs);
}

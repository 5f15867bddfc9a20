#pragma once

#include "common/busypointer.h"
#include "store/fulltextindex.h"

#include <QPointer>
#include <QString>

#include <optional>

class QLabel;
class QWidget;

// What the user sees while an older project's word index is built, the first
// time the project is opened. The build runs inside a write transaction, so no
// window may show and no event may be handled meanwhile: the text is drawn on
// a label inside the given area (the main window's board workspace) and
// painted at once, under the hourglass.
class FindIndexProgress : public IndexProgress {
public:
    explicit FindIndexProgress(QWidget *area) : m_area(area) {}
    ~FindIndexProgress() override;

    void started(qint64 cards) override;
    void advanced(qint64 cardsDone) override;
    void finished() override;

    static inline const QString Label =
        QStringLiteral("Indexing the words of the KivCards so that Find is quick, once for this project ...");
    static QString progressText(qint64 cardsDone, qint64 cards);

private:
    void show(const QString &text);

    QPointer<QWidget> m_area;
    QPointer<QLabel> m_label;
    std::optional<BusyPointer> m_busy;
    qint64 m_cards = 0;
};

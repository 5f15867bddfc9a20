#pragma once

#include "store/fulltextindex.h"

#include <QPointer>
#include <QString>

class QProgressDialog;
class QWidget;

// The progress bar shown while an older project's word index is built, the
// first time the project is opened.
class FindIndexProgressDialog : public IndexProgress {
public:
    explicit FindIndexProgressDialog(QWidget *parent) : m_parent(parent) {}
    ~FindIndexProgressDialog() override;

    void started(qint64 cards) override;
    void advanced(qint64 cardsDone) override;
    void finished() override;

    static inline const QString Title = QStringLiteral("Preparing Find");
    static inline const QString Label =
        QStringLiteral("Indexing the words of the KivCards so that Find is quick, once for this project ...");

private:
    QPointer<QWidget> m_parent;
    QPointer<QProgressDialog> m_dialog;
};

#include "tools/findindexprogress.h"

#include <QProgressDialog>

namespace {
// The bar counts in thousands of cards, so a large project fits an int.
int steps(qint64 cards) { return int(cards / 1000) + 1; }
}  // namespace

FindIndexProgressDialog::~FindIndexProgressDialog() { finished(); }

void FindIndexProgressDialog::started(qint64 cards)
{
    auto *dialog = new QProgressDialog(Label, QString(), 0, steps(cards), m_parent);
    dialog->setObjectName(QStringLiteral("prgFindIndex"));
    dialog->setWindowTitle(Title);
    dialog->setWindowModality(Qt::ApplicationModal);
    dialog->setMinimumDuration(0);
    dialog->setAutoClose(false);
    dialog->setAutoReset(false);
    dialog->setValue(0);
    m_dialog = dialog;
}

void FindIndexProgressDialog::advanced(qint64 cardsDone)
{
    if (m_dialog)
        m_dialog->setValue(std::min(steps(cardsDone), m_dialog->maximum()));
}

void FindIndexProgressDialog::finished()
{
    if (m_dialog)
        delete m_dialog.data();
}

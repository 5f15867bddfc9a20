#pragma once

#include "common/busypointer.h"
#include "tools/cardrange.h"

#include <QObject>
#include <QStringList>

#include <optional>

class Dialogs;
class QComboBox;
class QDateEdit;
class QDialog;
class QDialogButtonBox;
class QFormLayout;
class QGroupBox;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QWidget;

// The controls the transfer and delete dialogs share: "All KivCards" and
// "Selected KivCards" in their frame, the panel list (its first entry "All"
// for every panel, then the board's panel headings in panel order), the From
// and To pickers on the start date, and the progress bar, hidden until the
// work runs. The panel list and the pickers take input only while "Selected
// KivCards" is chosen.
class CardRangeForm : public QObject {
    Q_OBJECT
public:
    static inline const QString AllPanels = QStringLiteral("All");

    CardRangeForm(QDialog &dialog, const QString &frameName, const QString &panelBoxName,
                  const QStringList &panelHeadings, const QDate &date);

    // Further controls that follow the "Selected KivCards" choice.
    void addSelectionControl(QWidget *control);

    // The Panel, From and To rows; a dialog may add rows of its own.
    QFormLayout *rangeFields() const;
    // OK (the default) and Cancel, named cmdOK and cmdCancel, accepting and
    // rejecting the dialog.
    QDialogButtonBox *okCancelButtons();
    // Leaving To for a date before From shows the warning under title.
    void warnWhenToBeforeFrom(Dialogs &dialogs, const QString &title);

    CardRange range() const;

    // Shows the bar at 0 and the hourglass pointer; then percent (0..100),
    // drawn at once, without running the event loop (the work is inside a
    // transaction); then the bar hidden and the pointer back.
    void showProgress();
    void setProgress(int percent);
    void hideProgress();

    QGroupBox *frame = nullptr;
    QRadioButton *allCards = nullptr;
    QRadioButton *selected = nullptr;
    QComboBox *panels = nullptr;
    QDateEdit *from = nullptr;
    QDateEdit *to = nullptr;
    QProgressBar *progress = nullptr;
    QPushButton *ok = nullptr;      // made by okCancelButtons()
    QPushButton *cancel = nullptr;

signals:
    // The To picker lost the focus to another control of the dialog.
    void toDateLeft();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void optionChosen();

    QDialog &m_dialog;
    QList<QWidget *> m_selectionControls;
    std::optional<BusyPointer> m_busy;  // while the progress bar shows
};

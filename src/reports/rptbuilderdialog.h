#pragma once

#include "board/refreshpause.h"

#include "reports/reportbuilder.h"

#include <QDialog>
#include <QList>

class BoardCommands;
class KivError;
class PrintDialogs;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
struct AppContext;

// frmRptBuilder, "KivCards Report Designer": the user picks card fields in
// order, a date criterion and whether removed cards count, and gets a
// column report (grouped by the first field, a page per group) or, for many
// fields, the memo or all fields, a CSV file. Modeless; the choice can be
// kept as the user's saved report query. The rules are ReportBuilder's; the
// window gathers the choice and shows the result.
class RptBuilderDialog : public QDialog {
    Q_OBJECT
public:
    static inline const QString Caption = QStringLiteral("KivCards Report Designer");
    static inline const QString CsvAbandonedText = QStringLiteral("Create CSV file abandoned");
    static inline const QString CsvOnlyTip =
        QStringLiteral("The memo, all fields or eight or more fields can only be written to a CSV file");
    static QString csvWrittenText(const QString &path);
    static constexpr int WidthTwips = 7800;
    static constexpr int HeightTwips = 6300;

    RptBuilderDialog(AppContext &context, BoardCommands &board, PrintDialogs &printDialogs,
                     QWidget *parent = nullptr);
    ~RptBuilderDialog() override;

    // "Report Builder": makes the dialog, shows it and returns; it deletes
    // itself when it closes.
    static RptBuilderDialog *open(AppContext &context, BoardCommands &board, PrintDialogs &printDialogs,
                                  QWidget *parent);

    const ReportChoice &choice() const { return m_choice; }
    const QList<BuilderField> &fields() const { return m_fields; }
    BuilderOptions options() const;

    // Choosing the entry at index in cboRptB.
    void chooseField(int index);
    void ok();         // cmdMain(1)
    void exitDialog(); // cmdMain(0): store or clear the saved query, then close
    void clearChoice();  // cmdMain(2)

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void load();
    void layOut();
    void showChoice();
    void writeCsv(const BuilderQuery &query);
    void handleClickError(const KivError &error);

    AppContext &m_context;
    BoardCommands &m_board;
    RefreshPause m_pause;  // while the dialog is up
    PrintDialogs &m_printDialogs;
    QList<BuilderField> m_fields;
    ReportChoice m_choice;

    QGroupBox *m_frame = nullptr;
    QLabel *m_instructions = nullptr;
    QCheckBox *m_useDate = nullptr;
    QCheckBox *m_removed = nullptr;
    QComboBox *m_dates = nullptr;
    QComboBox *m_fieldList = nullptr;
    QCheckBox *m_saveQuery = nullptr;
    QCheckBox *m_group = nullptr;
    QCheckBox *m_supress = nullptr;
    QCheckBox *m_csvFile = nullptr;
    QLabel *m_usrView = nullptr;
    QLabel *m_sysView = nullptr;
    QList<QPushButton *> m_buttons;  // cmdMain(0..2)
};

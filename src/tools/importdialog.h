#pragma once

#include "board/refreshpause.h"
#include "tools/cardimport.h"

#include <QDialog>

class BoardCommands;
class QTableWidget;
struct AppContext;

// "Import KivCards" (the Edit menu): asks for a CSV file, reads and checks
// every card in it before any window shows (a file with problems is refused
// with the command line's texts, each line named), then shows how the
// file's headings map onto card fields and the first cards as they will be
// stored. OK writes every card in one transaction; Cancel writes nothing.
// The board's refresh is off while it shows.
class ImportDialog : public QDialog {
    Q_OBJECT
public:
    static inline const QString OpenOperation = QStringLiteral("Import KivCards");
    static inline const QString OkOperation = QStringLiteral("OK Import KivCards");
    static inline const QString FileFilter = QStringLiteral("CSV Files (*.csv) |*.csv");
    static constexpr int PreviewRows = 10;

    ImportDialog(AppContext &context, BoardCommands &board, ImportPlan plan, QWidget *parent = nullptr);

    // The menu command: refused to a read-only user and in flip mode;
    // nullptr when no dialog shows (refused, no file chosen, or a file with
    // problems). The dialog deletes itself when it closes.
    static ImportDialog *open(AppContext &context, BoardCommands &board);

    // The message that refuses a file with problems.
    static QString refusalText(const ImportPlan &plan);
    // "250 KivCards will be added from IN.csv ..."
    static QString summaryText(const ImportPlan &plan);

    const ImportPlan &plan() const { return m_plan; }
    QTableWidget *mappingTable() const { return m_mapping; }
    QTableWidget *previewTable() const { return m_preview; }

    void accept() override;  // OK: writes the cards
    void done(int result) override;

private:
    void fillMapping();
    void fillPreview();

    AppContext &m_context;
    BoardCommands &m_board;
    ImportPlan m_plan;
    RefreshPause m_pause;  // while the dialog is up
    QTableWidget *m_mapping = nullptr;
    QTableWidget *m_preview = nullptr;
};

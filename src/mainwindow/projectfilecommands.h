#pragma once

#include <QString>

class BoardCommands;
struct AppContext;

// What the project file commands need from the main window beyond the board.
class ProjectFileWindow {
public:
    virtual ~ProjectFileWindow() = default;
    // The recently-used entries from the settings.
    virtual void loadMruMenu() = 0;
    // The refresh timer and the "-" and "+" tips of a new project.
    virtual void resetViewControls() = 0;
    // The main window's caption.
    virtual QString caption() const = 0;
};

// The File menu's New, Save As and recently-used entries and the Edit menu's
// Compact (toolbar buttons 1, 3 and 9). Each runs through CommandRunner and
// reports its unexpected errors under its own operation name; copies are
// snapshots taken while others may work on the project, and the project file
// is never deleted or replaced.
class ProjectFileCommands {
public:
    ProjectFileCommands(AppContext &context, BoardCommands &board, ProjectFileWindow &window);

    // NewProject: a copy of the open project under a new name, opened, then
    // (on request) emptied of its cards and given the default settings.
    void newProject();
    // SaveProjectAs: a copy of the open project under a new name; the open
    // dialog follows, starting at the copy. The open project stays as it was
    // unless the user opens the copy there. True when a copy was made.
    // Other commands (Compact, Delete) offer it before they change the
    // project.
    bool saveAs();
    // Compact: asks, offers Save As, asks again when other users are known to
    // have the project open, compacts the open project, and reports what
    // happened (the size before and after, or why it was not compacted).
    void compact();
    // Recently-used entry index (0..3) naming path. A path that no longer
    // exists is reported and the open dialog offered; the open project and
    // the list stay as they were.
    void openRecent(int index, const QString &path);

    static inline const QString NewOperation = QStringLiteral("Create New Project");
    static inline const QString SaveAsOperation = QStringLiteral("Save The Project");
    static inline const QString RecentOperation = QStringLiteral("Most Recently Used Click");
    static inline const QString CompactOperation = QStringLiteral("Compact Errors");

private:
    // The save dialog of New and Save As with its checks; the chosen name, or
    // empty after a cancel or a refusal (each with its message).
    QString chooseCopyName(const QString &title, const QString &filter, const QString &abandonTitle,
                           const QString &abandonText);
    void clearCards();
    // Whether the user still wants the compaction when other users are known
    // to have the project open (asked only then).
    bool othersAgree(const QString &title, const QString &fullPath);
    QString caption() const;

    AppContext &m_context;
    BoardCommands &m_board;
    ProjectFileWindow &m_window;
};

#pragma once

#include <QString>

struct AppContext;
class ProjectDatabase;
class BoardDocument;
struct ProjectSettings;

// How a request to open a project ended.
enum class OpenChoice {
    Chosen,       // projectPath names the new project; the board is to be reloaded
    Cancelled,    // the user cancelled the file dialog
    WrongFormat,  // the name does not end in ".mdb"
    NoFile,       // the dialog returned an empty name
};

// OpenProject: asks for a project file, checks its name, makes it the
// project, keeps the recently-used list and resets the view state for the new
// project. Loading the board is the caller's next step.
class ProjectOpener {
public:
    explicit ProjectOpener(AppContext &context) : m_context(context) {}

    static inline const QString DialogTitle = QStringLiteral("Open a Project");
    static inline const QString DialogFilter = QStringLiteral("mdb Files (*.mdb) |*.mdb");

    // The file dialog (starting at startAt, else at the open project) and
    // the checks, with their messages.
    OpenChoice choose(const QString &startAt = QString());
    // Recently-used entry index (0..3), naming path: makes it the project and
    // moves it to the top of the list (the entries above it move down one).
    void chooseRecent(int index, const QString &path);
    // Opens the project at a location chosen otherwise (a server address):
    // first in the recently-used list, the view state reset.
    void chooseLocation(const QString &location);

    // The check of a chosen name: Chosen, WrongFormat or NoFile.
    static OpenChoice checkName(const QString &name);
    // The state a newly opened project starts from: no period or date view,
    // refresh off, no time banding, no re-analysis, slots not yet worked out.
    static void resetViewState(ProjectSettings &settings, BoardDocument &document);

private:
    void writeRecentList();
    AppContext &m_context;
};

namespace ProjectFile {

// Opens the project on the connection and checks that it holds every table
// the program needs, before anything is written to it. Throws KivError: 53 for
// a missing file, 0x80004005 for a file that is not a database, 0x80040E37
// naming the first missing table.
void verify(ProjectDatabase &db);

}  // namespace ProjectFile

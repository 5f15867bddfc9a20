#include "mainwindow/boardwindow.h"

#include "board/boardrefresh.h"
#include "board/cardheading.h"
#include "board/boardview.h"
#include "board/periods.h"
#include "common/dialogs.h"
#include "common/kiverror.h"
#include "common/errorreport.h"
#include "store/appcontext.h"
#include "store/projectopener.h"
#include "store/schemaupgrade.h"
#include "store/userregistry.h"

#include <QMainWindow>
#include <QPalette>

BoardLoadSequence::Result BoardLoadSequence::openProject(const QDate &today)
{
    ProjectSession &session = m_context.session;
    BoardDocument &document = m_context.document;
    ProjectDatabase &db = m_context.db;
    db.setPath(session.projectPath);

    Result result;
    // Read-only until the file is known: a file made by a newer version was
    // opened read-only; this one may not be.
    db.setReadOnly(false);
    db.setUserLogin(session.userId);
    ProjectFile::verify(db);
    // The file's version: an older file is upgraded (unless this user may
    // only read), a newer one is read-only.
    const ProjectSchema::Opening schema = ProjectSchema::prepare(db, !session.isReadOnlyUser());
    result.schemaNotice = schema.notice;
    result.readOnly = db.isReadOnly();
    // The day's backup copy and compaction follow once the board is drawn
    // (DailyHousekeeping, on a thread of its own).

    // A new shared connection for the project.
    db.replace();
    if (!result.readOnly)
        UserRegistry::recordOpen(db, session.userId, today);

    UserView::restoreOptions(m_context.settings, session.userId, document.options);
    result.reload = UserView::takeReloadRequest(m_context.settings, session.userId);
    UserView::restoreViewRow(db, session.userId, document);
    result.settings = OrgSettingsStore::loadInto(db, session.settings);
    // The column shown on each card, chosen afresh for this project.
    CardHeading::apply(db, session.settings, m_context.dialogs);
    return result;
}

BoardLoadOutcome BoardLoadSequence::reportFailure(AppContext &context, const KivError &error)
{
    const QString number = QString::number(error.number());
    switch (error.number()) {
    case ErrorNumber::Unspecified:
    case ErrorNumber::ConnectionLost:  // a server that cannot be reached
        context.dialogs.message(Operation, QStringLiteral("Error ") + number + QStringLiteral(" ") + error.description());
        context.db.replace();
        return BoardLoadOutcome::OfferOpenProject;
    case ErrorNumber::TableMissing:
        context.dialogs.message(Operation, QStringLiteral("An error was encountered code ") + number
                                               + QStringLiteral(" ") + error.description());
        context.db.replace();
        return BoardLoadOutcome::OfferOpenProject;
    case ErrorNumber::PermissionDenied:
        // The report says the project is unavailable; the caller offers
        // another one.
        ErrorReport(context).report(error, Operation);
        return BoardLoadOutcome::OfferOpenProject;
    default:
        ErrorReport(context).report(error, Operation);
        return BoardLoadOutcome::Unloaded;
    }
}

BoardWindow::BoardWindow(AppContext &context, QMainWindow &frame) : QObject(&frame), m_context(context), m_frame(frame)
{
    showPlaceholder();
}

BoardWindow::~BoardWindow() = default;

BoardView *BoardWindow::view() const { return m_view.data(); }

bool BoardWindow::isLoaded() const { return !m_view.isNull(); }

void BoardWindow::showPlaceholder()
{
    auto *placeholder = new QWidget;
    placeholder->setObjectName(QStringLiteral("boardWorkspace"));
    placeholder->setAutoFillBackground(true);
    QPalette palette = placeholder->palette();
    palette.setColor(QPalette::Window, palette.color(QPalette::Dark));
    placeholder->setPalette(palette);
    m_frame.setCentralWidget(placeholder);
}

void BoardWindow::unload()
{
    if (m_view.isNull())
        return;
    QWidget *view = m_frame.takeCentralWidget();
    view->hide();
    // Deleted later: the unload may come from one of the view's own signals.
    view->deleteLater();
    m_view.clear();
    m_layout = BoardLayout();
    showPlaceholder();
}

BoardLoadOutcome BoardWindow::load(const QDate &today)
{
    unload();
    // A new load may bring other settings: its layout is said afresh.
    m_messages.forgetLayout();
    try {
        const BoardLoadSequence::Result project = BoardLoadSequence(m_context).openProject(today);
        BoardDocument &document = m_context.document;
        m_loadedSettings = project.settings;
        m_layout = BoardLayout::build(project.settings, m_context.session, document, project.reload,
                                      Periods::viewText(document.periodView(), today));
        m_layout.applyTo(document.geometry, m_context.session.settings);

        auto *view = new BoardView;
        view->setObjectName(QStringLiteral("frmMain"));
        view->setWindowTitle(m_layout.windowCaption);
        view->setLayout(m_layout);
        delete m_frame.takeCentralWidget();
        m_frame.setCentralWidget(view);
        m_view = view;
        emit viewCreated(view);
        // One notice: the version's when there is one, else that of a file
        // that cannot be written here.
        if (!project.schemaNotice.isEmpty() || project.readOnly)
            m_context.dialogs.message(ErrorReport::ReadOnlyTitle,
                                      project.schemaNotice.isEmpty() ? BoardLoadSequence::ReadOnlyText
                                                                     : project.schemaNotice,
                                      MessageIcon::Information, MessageButtons::Ok);
        return BoardLoadOutcome::Loaded;
    } catch (const KivError &error) {
        unload();
        return BoardLoadSequence::reportFailure(m_context, error);
    }
}

bool BoardWindow::settingsChangedSinceLoad()
{
    return isLoaded() && !(OrgSettingsStore::load(m_context.db) == m_loadedSettings);
}

bool BoardWindow::refresh(const QDate &displayed)
{
    if (m_view.isNull())
        return false;
    try {
        // The refresher draws the new board before it says anything about it.
        BoardRefresher refresher(m_context);
        refresher.rememberWith(m_messages);
        refresher.drawWith([this](const BoardContents &contents) {
            if (!m_view.isNull())
                m_view->setContents(contents);
        });
        const RefreshOutcome outcome =
            refresher.refresh(displayed, m_layout.geometry.panelCount(), m_layout.geometry.slotCount());
        if (outcome.refreshed && !m_view.isNull())
            emit refreshed(outcome.refreshToolTip);
        return true;
    } catch (const KivError &error) {
        ErrorReport(m_context, m_openProject).report(error, RefreshOperation);
        return false;
    }
}

/*
 * Runs one planner in a worker process until options.until, journalling Begin and End around its
 * work. Whenever the connection drops, it reconnects before taking its next step.
 */
#include "soak/soakworker.h"

#include "soak/soakdialogs.h"
#include "soak/soakjournal.h"
#include "soak/soakplanner.h"
#include "store/appcontext.h"
#include "store/scratchsettings.h"

#include <QCoreApplication>
#include <QJsonObject>
#include <QRandomGenerator>

int runSoakWorker(const SoakWorkerOptions &options)
{
    SoakJournalWriter journal(options.journal);
    // Without a journal nothing could be recorded, so the process exits with 1.
    if (!journal.isOpen())
        return 1;
    journal.write(SoakJournal::Begin, {{QStringLiteral("process"), options.process},
                                       {QStringLiteral("login"), options.login},
                                       {QStringLiteral("pid"), QCoreApplication::applicationPid()}});

    // A settings file of its own: the planner's view options are the defaults.
    ScratchSettings settings;
    SoakDialogs dialogs;
    AppContext context(settings.store(), dialogs);
    context.useProject(options.project);
    SoakPlannerSetup setup{options.login, options.process, options.firstDay, options.lastDay, options.thinkMs};
    SoakPlanner planner(context, dialogs, journal, setup, options.seed);
    // A seed different from the planner's, so the pauses have their own sequence.
    QRandomGenerator pauses(options.seed ^ 0x5eedu);

    const auto stillTime = [&] { return QDateTime::currentDateTime() < options.until; };
    planner.start();
    while (stillTime()) {
        if (planner.connectionLost()) {
            // A failed reconnect ends the run early, but finish() and End still run.
            if (!planner.reconnect(options.until))
                break;
            continue;
        }
        planner.step();
        // After a lost connection there is no pause, so the next loop turn reconnects at once.
        if (!planner.connectionLost())
            planner.idle(int(pauses.bounded(quint32(options.pauseMs) + 1)));
    }
    planner.finish();
    journal.write(SoakJournal::End, {});
    return 0;
}

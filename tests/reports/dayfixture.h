/*
 * Builds a report-test project in its constructor: field labels and Showme flags are set in
 * tblTCA, panels 1 to 3 renamed and panel 8's row removed, then nine cards are added and their ids
 * kept in public fields for tests to compare against. Every card goes through add, which fills one
 * day's start and end, a 10:00:00 end time and one colour, letting extra columns override these.
 * reanalyseByJob is optional and switches the document to flip mode over Kiv4 after filling
 * tblFlip.
 */
#pragma once

// A project for the report tests: named fields (one with Showme off), named
// panels, and cards around Saturday 15 March 2008, one of them in a panel
// that has no tblPanel row and one removed.

#include "support/testproject.h"

#include <QDate>
#include <QVariantMap>

class DayFixture {
public:
    static inline const QDate Day = QDate(2008, 3, 15);

    // Uses the file backend unless a test asks for the server one.
    explicit DayFixture(TestProject::Backend backend = TestProject::Backend::File) : project(backend)
    {
        ProjectDatabase &db = project.db();
        alias("lblKiv_Start", "Start", true);
        alias("lblStart_Time", "From", true);
        alias("lblEnd_Time", "To", true);
        alias("lblOwning_Panel", "Engineer", true);
        alias("lblKiv3", "Client", true);
        alias("lblKiv4", "Job", true);
        alias("lblKiv5", "Town", false);  // named, but Showme off: headed "Kiv5"
        db.exec(QStringLiteral("UPDATE tblPanel SET Display_name = 'Dunn Crew' WHERE Panel = 1"));
        db.exec(QStringLiteral("UPDATE tblPanel SET Display_name = 'Smith' WHERE Panel = 2"));
        db.exec(QStringLiteral("UPDATE tblPanel SET Display_name = 'Jones' WHERE Panel = 3"));
        // Deleting panel 8's row leaves the orphan card in a panel with no tblPanel row.
        db.exec(QStringLiteral("DELETE FROM tblPanel WHERE Panel = 8"));

        // The extra map adds Kiv7 to Kiv20 and a memo to this one card only.
        acme = add(3, "2008-03-15", "Acme", "Boiler", "Leeds", "Urgent", "09:00:00",
                   {{"Kiv7", "Left5"}, {"Kiv8", "Right1"}, {"Kiv12", "Right5"}, {"Kiv13", "Stem1"},
                    {"Kiv20", "Stem8"}, {"Kiv_memo", "Bring ladder"}});
        brown = add(2, "2008-03-15", "Brown", "Alarm", "York", "", "11:00:00");
        carter = add(2, "2008-03-15", "Carter", "Boiler", "Hull", "", "08:00:00");
        dunn = add(1, "2008-03-15", "Dunn", "Alarm", "Ripon", "", "09:00:00");
        orphan = add(8, "2008-03-15", "Orphan", "Boiler", "", "", "09:00:00");
        // Removed is set to 1 through the extra columns.
        gone = add(2, "2008-03-15", "Gone", "Alarm", "", "", "09:00:00", {{"Removed", 1}});
        // These three fall outside Day: the day after, five days before, and in the previous
        // month.
        tomorrow = add(2, "2008-03-16", "Tomorrow", "Zeta", "", "", "09:00:00");
        earlier = add(3, "2008-03-10", "Earlier", "Alarm", "", "", "09:00:00");
        february = add(2, "2008-02-20", "February", "Boiler", "", "", "09:00:00");
        session().settings.systemName = QStringLiteral("Works Board");
    }

    ProjectSession &session() { return project.session(); }
    BoardDocument &document() { return project.document(); }

    // Sets the display name and Showme (stored as 1 or 0) on the tblTCA row whose Kiv_Cardname
    // matches.
    void alias(const char *cardName, const char *display, bool showme)
    {
        project.db().exec(QStringLiteral("UPDATE tblTCA SET Display_name = ?, Showme = ? WHERE Kiv_Cardname = ?"),
                          {QString::fromUtf8(display), showme ? 1 : 0, QString::fromLatin1(cardName)});
    }

    // Returns the new card's id from addCard; the card ends on its start date.
    qint64 add(int panel, const char *date, const char *kiv3, const char *kiv4, const char *kiv5, const char *kiv6,
               const char *start, const QVariantMap &more = {})
    {
        QVariantMap columns{{"Owning_Panel", panel},
                            {"Kiv_Start", QString::fromLatin1(date)},
                            {"Kiv_End", QString::fromLatin1(date)},
                            {"Start_Time", QString::fromLatin1(start)},
                            {"End_Time", "10:00:00"},
                            {"Kiv3", QString::fromUtf8(kiv3)},
                            {"Kiv4", QString::fromUtf8(kiv4)},
                            {"Kiv5", QString::fromUtf8(kiv5)},
                            {"Kiv6", QString::fromUtf8(kiv6)},
                            {"Colour", 0x80FFFF}};
        // Keys in more replace the defaults above, and new keys are added.
        columns.insert(more);
        return project.addCard(columns);
    }

    // Re-analysis by Kiv4 as the flip table would hold it: Alarm panel 1,
    // Boiler panel 2 (Zeta left out).
    void reanalyseByJob()
    {
        // Emptying tblFlip first means a second call still leaves just the two ranks.
        project.db().exec(QStringLiteral("DELETE FROM tblFlip"));
        project.db().exec(QStringLiteral("INSERT INTO tblFlip (flipfield, rank) VALUES ('Alarm', 1), ('Boiler', 2)"));
        document().setFlipMode(true);
        document().setFlipField(QStringLiteral("Kiv4"));
    }

    TestProject project;
    // Each id is 0 until the constructor adds its card.
    qint64 acme = 0, brown = 0, carter = 0, dunn = 0, orphan = 0, gone = 0, tomorrow = 0, earlier = 0, february = 0;
};

/*
 * Each function opens a ProjectDatabase of its own on the given path for that call only;
 * generation itself is left to ProjectGenerator.
 */
#include "support/largeproject.h"

#include "store/projectdatabase.h"
#include "store/projectgenerator.h"

namespace LargeProject {

void generate(const QString &path, const QDate &lastDay)
{
    GeneratorOptions options;
    options.cards = 50000;
    options.panels = 20;
    options.days = 400;
    options.lastDay = lastDay;
    options.userId = QStringLiteral("tester");
    ProjectGenerator(options).generate(path);
}

void deleteFirstThird(const QString &path)
{
    ProjectDatabase db(path);
    // With integer refs 1 to 50000, max/3 is 16666, so refs 1 to 16666 are deleted.
    db.exec(QStringLiteral("DELETE FROM tblKivCards WHERE Kiv_Ref <= (SELECT max(Kiv_Ref) / 3 FROM tblKivCards)"));
    // Their history goes too, as when it has aged out: the pages are free.
    db.exec(QStringLiteral("DELETE FROM tblCardHistory"));
}

bool integrityOk(const QString &path)
{
    ProjectDatabase db(path);
    // A sound file gives the single row "ok"; any other first value counts as damage.
    return db.scalar(QStringLiteral("PRAGMA integrity_check")).toString() == QLatin1String("ok");
}

}  // namespace LargeProject

// Writes the colours side database Colours.vlx from Qt's named colours.
#include "store/schema.h"
#include "common/kiverror.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: kivcards-make-colours PATH\n");
        return 2;
    }
    try {
        // Any KivError from building the database ends the program with its message and status 1;
        // a wrong number of arguments ends it with status 2.
        Schema::createColoursDatabase(QString::fromLocal8Bit(argv[1]));
    } catch (const KivError &error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    return 0;
}

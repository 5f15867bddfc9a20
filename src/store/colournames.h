#pragma once

#include <QList>
#include <QString>

struct NamedColour {
    quint32 colNum;  // 0x00BBGGRR
    QString colDesc;
};

// The colour names of tblColours: the basic sixteen first, then Qt's named
// colours; each colour number appears once, under its first name, so a join on
// the number never doubles a row.
QList<NamedColour> namedColours();

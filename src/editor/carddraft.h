#pragma once

#include <QDate>
#include <QString>
#include <QTime>

#include <array>

// The card as the editor holds it between its load and its save: the values
// of the pickers, fields, ticks and colour, the hidden holders (txtKivRef,
// txtOwning_Panel, txtYcoord) and the window values cardY, newCardY,
// wasCompleted and wasRemoved. An empty kivRef marks a new card.
struct CardDraft {
    // txtYcoord's text before a card is read into it.
    static inline const QString YcoordDesignText = QStringLiteral("Ycoord");
    static inline const QTime DefaultTime = QTime(12, 0);

    QString kivRef;           // txtKivRef
    QString owningPanel;      // txtOwning_Panel
    QDate startDate, endDate;
    QTime startTime = DefaultTime;
    QTime endTime = DefaultTime;
    std::array<QString, 18> kiv;  // Kiv3..Kiv20
    QString memo;
    bool completed = false;   // Check1
    bool removed = false;     // Check2
    quint32 colour = 0;       // picKivTop / picKivBase, 0x00BBGGRR
    QString yCoordText = YcoordDesignText;
    int cardY = 0;
    // The height of the press on the panel the editor was opened for (0:
    // none); the next save places a new card there and sets it back to 0.
    float newCardY = 0;
    bool wasCompleted = false;
    bool wasRemoved = false;
    // The stored text of a start or end date the program cannot read (empty
    // when the stored date was read or the user has picked a date since):
    // the editor shows it, and the save refuses while it is there.
    QString unreadableStart, unreadableEnd;
    // The card row's change marker when it was read (-1: not known), so a
    // save can tell that someone else changed the card meanwhile.
    qint64 rowVersion = -1;

    bool isNew() const { return kivRef.isEmpty(); }
    qint64 ref() const { return kivRef.toLongLong(); }

    const QString &text(int n) const { return kiv.at(size_t(n - 3)); }
    QString &text(int n) { return kiv.at(size_t(n - 3)); }
};

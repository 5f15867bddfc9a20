#pragma once

#include <QList>
#include <QMap>
#include <QString>

class ProjectDatabase;

// The labels of the card editor that the project's field aliases (tblTCA)
// may rename: the tblTCA key, the label control it names and the label's own
// caption. Some control names differ from their keys (lblComplete, lblkiv6,
// lblkiv7, lblkiv16); they are kept as they are.
struct EditorLabel {
    QString key;            // tblTCA.Kiv_Cardname
    QString control;        // objectName of the label
    QString designCaption;  // the caption without an alias
};

namespace EditorLabels {

const QList<EditorLabel> &all();

// The control a tblTCA key names, or empty.
QString controlFor(const QString &key);

// Each label's caption (control name -> caption): the display name of its
// tblTCA row when that row is shown (Showme) and has a display name, else the
// design caption. Showme has no other effect in the editor.
QMap<QString, QString> captions(ProjectDatabase &db);

}  // namespace EditorLabels

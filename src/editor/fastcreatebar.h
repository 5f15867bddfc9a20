#pragma once

#include "editor/fastcreate.h"

#include <QObject>
#include <QStringList>

#include <functional>

class FastCreateLoader;
class QComboBox;
struct AppContext;

// The two fast-create boxes of the main window's bar: the field box
// cboAutoField and the value box cboAutoComp. The field box is filled at each
// board load and its first field chosen; the value box is read in the
// background whenever a field is chosen, and after each save the saved
// card's value is merged in at once. Choosing a value opens the editor on a
// new card filled from that value's template card.
class FastCreateBar : public QObject {
    Q_OBJECT
public:
    // Opens the card editor on a new card from the template card (refused in
    // flip mode).
    using OpenTemplate = std::function<void(qint64 templateRef)>;

    FastCreateBar(AppContext &context, QComboBox &fieldBox, QComboBox &valueBox, OpenTemplate openTemplate,
                  QObject *parent = nullptr);
    ~FastCreateBar() override;

    // FillFastCreateFields: at the end of every board load.
    void fillFields();
    // A field chosen (list index): the value box is read again.
    void chooseField(int index);
    // A value chosen (list index): the editor opens on its template.
    void chooseValue(int index);
    // A card was saved: its value joins the value box.
    void cardSaved(qint64 ref);

    const FastCreateList &list() const { return m_list; }
    // The qualified columns cboAutoField offers, the one chosen, and the
    // template card of each entry of cboAutoComp.
    const QStringList &fields() const { return m_fields; }
    const QString &field() const { return m_field; }
    const QList<qint64> &templateRefs() const { return m_templateRefs; }
    bool isLoading() const;
    // Blocks until the value box has been filled (tests, benchmarks).
    void waitForValues();

signals:
    void valuesFilled();

private:
    void valuesLoaded(const QString &column, const QList<FastCreateEntry> &entries);
    void readValues();
    void showValues();

    AppContext &m_context;
    QComboBox &m_fieldBox;
    QComboBox &m_valueBox;
    OpenTemplate m_openTemplate;
    FastCreateLoader *m_loader = nullptr;
    FastCreateList m_list;
    QList<qint64> m_savedWhileLoading;
    QStringList m_fields;
    QString m_field;
    QList<qint64> m_templateRefs;
};

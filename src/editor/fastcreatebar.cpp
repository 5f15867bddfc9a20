/*
 * Drives the main window's two fast-create boxes. fillFields fills the field box from
 * FastCreate::fields and chooses the first field; chooseField stores that field's qualified
 * column, and readValues starts a background read through the loader, whose loaded signal reaches
 * valuesLoaded. Saves arrive through cardSaved. While a read runs, their refs are queued in
 * m_savedWhileLoading and merged once the list arrives; otherwise they are merged at once and the
 * value box is patched in place. m_templateRefs mirrors the value box index for index, and
 * choosing a value hands its template ref to the OpenTemplate callback.
 */
#include "editor/fastcreatebar.h"

#include "editor/fastcreateloader.h"
#include "common/errorreport.h"
#include "store/appcontext.h"

#include <QComboBox>
#include <QSignalBlocker>

FastCreateBar::FastCreateBar(AppContext &context, QComboBox &fieldBox, QComboBox &valueBox, OpenTemplate openTemplate,
                             QObject *parent)
    : QObject(parent), m_context(context), m_fieldBox(fieldBox), m_valueBox(valueBox),
      m_openTemplate(std::move(openTemplate)), m_loader(new FastCreateLoader(this))
{
    // activated fires only on a user's choice, not on setCurrentIndex, which is why fillFields
    // calls chooseField itself.
    connect(&m_fieldBox, &QComboBox::activated, this, &FastCreateBar::chooseField);
    connect(&m_valueBox, &QComboBox::activated, this, &FastCreateBar::chooseValue);
    connect(m_loader, &FastCreateLoader::loaded, this, &FastCreateBar::valuesLoaded);
    // A background read that fails leaves the list empty without a box of its
    // own: the board's load meets the same broken project and says so once.
    connect(m_loader, &FastCreateLoader::failed, this, [this](const KivError &) {
        // With no list to merge into, the queued refs are dropped along with the box's entries.
        m_savedWhileLoading.clear();
        m_valueBox.clear();
    });
}

FastCreateBar::~FastCreateBar() = default;

bool FastCreateBar::isLoading() const { return m_loader->isLoading(); }

void FastCreateBar::fillFields()
{
    ErrorReport(m_context).guard(FastCreate::FieldsOperation, [&] {
        const QSignalBlocker blocker(m_fieldBox);
        m_fieldBox.clear();
        m_fields.clear();
        const QList<FastCreateField> fields = FastCreate::fields(m_context.db);
        for (const FastCreateField &field : fields) {
            m_fieldBox.addItem(field.text);
            m_fields << field.column;
        }
        // When tblTCA offers no field, the box is disabled and no value read starts, so m_field
        // keeps its earlier column.
        m_fieldBox.setEnabled(!fields.isEmpty());
        m_fieldBox.show();
        if (!fields.isEmpty()) {
            m_fieldBox.setCurrentIndex(0);
            chooseField(0);
        }
    });
}

void FastCreateBar::chooseField(int index)
{
    // An index of -1 (no choice) or one beyond the stored columns is ignored.
    if (index < 0 || index >= m_fields.size())
        return;
    m_field = m_fields.at(index);
    readValues();
}

void FastCreateBar::readValues()
{
    const ProjectSession &session = m_context.session;
    const BoardDocument &document = m_context.document;
    // The list is emptied and shown before the read starts, so a value chosen meanwhile cannot
    // open a template from the previous field.
    m_list.clear();
    showValues();
    // The new read starts after these saves, so it reads their rows itself.
    m_savedWhileLoading.clear();
    m_loader->load(session.projectPath, m_field, document.options.ignorePanel1);
}

void FastCreateBar::valuesLoaded(const QString &column, const QList<FastCreateEntry> &entries)
{
    BoardDocument &document = m_context.document;
    // ignorePanel1 is taken from the options as they are now, not as they were when the read was
    // requested.
    m_list.reset(column, document.options.ignorePanel1, entries);
    // A card saved while the read ran may have been missed by it.
    bool stale = false;
    ErrorReport(m_context).guard(FastCreate::ValuesOperation, [&] {
        // merge is called before the || is tested, so every queued ref is merged even after one
        // has reported a stale entry.
        for (const qint64 ref : std::as_const(m_savedWhileLoading))
            stale = m_list.merge(m_context.db, ref).staleEntry || stale;
    });
    m_savedWhileLoading.clear();
    showValues();
    emit valuesFilled();
    // A second read makes the loader busy again, so saves made before it ends are queued once
    // more.
    if (stale)
        readValues();
}

void FastCreateBar::showValues()
{
    const QSignalBlocker blocker(m_valueBox);
    m_valueBox.clear();
    m_templateRefs.clear();
    for (const FastCreateEntry &entry : m_list.entries()) {
        m_valueBox.addItem(entry.value);
        m_templateRefs << entry.templateRef;
    }
    // No entry is selected, so the user must pick one; the box is enabled even when the list is
    // empty.
    m_valueBox.setCurrentIndex(-1);
    m_valueBox.setEnabled(true);
}

void FastCreateBar::cardSaved(qint64 ref)
{
    // Before any field has been chosen there is no list to merge into.
    if (m_field.isEmpty())
        return;
    // The coming reset would discard a merge made now, so the ref waits for valuesLoaded.
    if (m_loader->isLoading()) {
        m_savedWhileLoading << ref;
        return;
    }
    ErrorReport(m_context).guard(FastCreate::ValuesOperation, [&] {
        const FastCreateList::Merge merge = m_list.merge(m_context.db, ref);
        if (merge.inserted >= 0) {
            const QSignalBlocker blocker(m_valueBox);
            const int current = m_valueBox.currentIndex();
            m_valueBox.insertItem(merge.inserted, m_list.entries().at(merge.inserted).value);
            m_templateRefs.insert(merge.inserted, m_list.templateAt(merge.inserted));
            // Keeps the same value selected: with current 3, an insert at 2 moves it to 4, while
            // an insert at 4 leaves it at 3.
            m_valueBox.setCurrentIndex(current >= merge.inserted ? current + 1 : current);
        } else if (merge.updated >= 0) {
            // Only the template changes; the text in the box stays as it is.
            m_templateRefs[merge.updated] = m_list.templateAt(merge.updated);
        }
        // The card was the newest of a value it no longer carries: which card
        // now is, if any, takes a read of every card, done in the background.
        if (merge.staleEntry)
            readValues();
    });
}

void FastCreateBar::chooseValue(int index)
{
    ErrorReport(m_context).guard(FastCreate::ClickOperation, [&] {
        // No selection (-1) gives ref 0.
        const qint64 ref = index >= 0 ? m_list.templateAt(index) : 0;
        // In flip mode the opener is called even with ref 0 so that it can show its refusal;
        // otherwise an empty choice does nothing.
        if (m_context.document.flipMode() || ref > 0)
            m_openTemplate(ref);  // the opener refuses in flip mode with its message
    });
}

void FastCreateBar::waitForValues()
{
    // waitForIdle also delivers the loader's posted answers, so valuesLoaded has run before this
    // returns, including any second read it starts.
    m_loader->waitForIdle();
}

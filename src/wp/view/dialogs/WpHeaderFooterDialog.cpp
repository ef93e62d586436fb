/*
 * Lists the headers and footers of a view's document and lets the user add, delete or open one for
 * editing. fill() rebuilds the list from the document's elements and keeps m_rows, which maps each
 * list row to its element index; currentElement() and setCurrentElement() translate through it.
 * add() and removeCurrent() change doc.elements directly after recording an undo step, then call
 * the view's edited(), set m_changed and refill the list. Closing with "Schließen" after a change,
 * or opening an element for editing, ends the dialog Accepted, which edit() returns as true.
 */
#include "wp/view/dialogs/WpHeaderFooterDialog.h"

#include "base/UiService.h"
#include "wp/render/WpRichText.h"
#include "wp/view/WpPagedView.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace kv::wp {

// The page ranges offered for a new element; Named and Ignored are not offered.
const WpElementRange WpHeaderFooterDialog::Ranges[8] = {
    WpElementRange::OnAllPages,    WpElementRange::OnOddPages,     WpElementRange::OnEvenPages,
    WpElementRange::OnFirstPage,   WpElementRange::OnLastPage,     WpElementRange::NotOnFirstAndLastPages,
    WpElementRange::NotOnLastPage, WpElementRange::NotOnFirstPage,
};

QString WpHeaderFooterDialog::rangeText(WpElementRange range)
{
    switch (range) {
    case WpElementRange::OnAllPages:
        return QStringLiteral("Alle Seiten");
    case WpElementRange::OnOddPages:
        return QStringLiteral("Ungerade Seiten");
    case WpElementRange::OnEvenPages:
        return QStringLiteral("Gerade Seiten");
    case WpElementRange::OnFirstPage:
        return QStringLiteral("Erste Seite");
    case WpElementRange::OnLastPage:
        return QStringLiteral("Letzte Seite");
    case WpElementRange::NotOnFirstAndLastPages:
        return QStringLiteral("Nicht auf der ersten und letzten Seite");
    case WpElementRange::NotOnLastPage:
        return QStringLiteral("Nicht auf der letzten Seite");
    case WpElementRange::NotOnFirstPage:
        return QStringLiteral("Nicht auf der ersten Seite");
    case WpElementRange::Named:
        return QStringLiteral("Benannt");
    case WpElementRange::Ignored:
        break;
    }
    // Ignored, and any value not listed above, is shown as "Keine Seite".
    return QStringLiteral("Keine Seite");
}

namespace {

QString kindText(WpElementKind kind)
{
    return kind == WpElementKind::Header ? QStringLiteral("Kopfzeile") : QStringLiteral("Fußzeile");
}

QString preview(const WpElement &e)
{
    QString text;
    for (const WpParagraph &p : e.paragraphs) {
        QString t;
        // Embedded objects are skipped, tab and code 10 become spaces, and simplified() then
        // collapses runs of white space and trims the ends.
        for (const WpChar &c : p.chars)
            if (!c.object)
                t += c.code == 9 || c.code == 10 ? QChar(u' ') : QChar(c.code);
        t = t.simplified();
        // Non-empty paragraphs are joined with " / "; once the text passes 60 characters no
        // further paragraphs are read.
        if (!t.isEmpty())
            text += (text.isEmpty() ? QString() : QStringLiteral(" / ")) + t;
        if (text.size() > 60)
            break;
    }
    // Text over 60 characters is cut to 57 plus "...", so a preview is at most 60 long. Example:
    // 75 characters give the first 57 and "...".
    return text.size() > 60 ? text.left(57) + QStringLiteral("...") : text;
}

} // namespace

WpHeaderFooterDialog::WpHeaderFooterDialog(WpPagedView *view, QWidget *parent) : QDialog(parent), m_view(view)
{
    setWindowTitle(QStringLiteral("Kopfzeile/Fußzeile"));
    m_list = new QTreeWidget;
    m_list->setRootIsDecorated(false);
    m_list->setHeaderLabels(
        {QStringLiteral("Art"), QStringLiteral("Seiten"), QStringLiteral("Abschnitt"), QStringLiteral("Text")});
    m_list->setMinimumSize(560, 180);
    m_list->header()->setStretchLastSection(true);

    m_range = new QComboBox;
    for (WpElementRange r : Ranges)
        m_range->addItem(rangeText(r), int(r));
    m_section = new QComboBox;
    // Data 0 stands for all sections; it is the sectionId written to new elements and shown as
    // "alle" in the list.
    m_section->addItem(QStringLiteral("Alle Abschnitte"), 0);
    for (const WpSection &s : view->richText()->document().sections)
        m_section->addItem(QStringLiteral("Abschnitt %1").arg(s.id), s.id);
    // With no sections only the "all" entry exists, so there is nothing to choose.
    m_section->setEnabled(m_section->count() > 1);
    auto *newOne = new QGroupBox(QStringLiteral("Neue Kopf- oder Fußzeile"));
    auto *form = new QFormLayout(newOne);
    form->addRow(QStringLiteral("&Seiten:"), m_range);
    form->addRow(QStringLiteral("A&bschnitt:"), m_section);

    auto *addHeader = new QPushButton(QStringLiteral("&Kopfzeile hinzufügen"));
    auto *addFooter = new QPushButton(QStringLiteral("&Fußzeile hinzufügen"));
    m_remove = new QPushButton(QStringLiteral("&Löschen"));
    m_edit = new QPushButton(QStringLiteral("&Bearbeiten"));
    auto *close = new QPushButton(QStringLiteral("Schließen"));
    auto *buttons = new QVBoxLayout;
    for (QPushButton *b : {addHeader, addFooter, m_remove, m_edit})
        buttons->addWidget(b);
    buttons->addStretch();
    buttons->addWidget(close);

    auto *left = new QVBoxLayout;
    left->addWidget(new QLabel(QStringLiteral("Kopf- und Fußzeilen des Dokuments:")));
    left->addWidget(m_list, 1);
    left->addWidget(newOne);
    auto *layout = new QHBoxLayout(this);
    layout->addLayout(left, 1);
    layout->addLayout(buttons);

    connect(addHeader, &QPushButton::clicked, this, &WpHeaderFooterDialog::addHeader);
    connect(addFooter, &QPushButton::clicked, this, &WpHeaderFooterDialog::addFooter);
    connect(m_remove, &QPushButton::clicked, this, &WpHeaderFooterDialog::removeCurrent);
    connect(m_edit, &QPushButton::clicked, this, &WpHeaderFooterDialog::editCurrent);
    // Closing reports Accepted when something was changed, so edit() returns true although the
    // dialog has no OK button.
    connect(close, &QPushButton::clicked, this, [this]() { done(m_changed ? Accepted : Rejected); });
    connect(m_list, &QTreeWidget::currentItemChanged, this, &WpHeaderFooterDialog::updateButtons);
    connect(m_list, &QTreeWidget::itemDoubleClicked, this, &WpHeaderFooterDialog::editCurrent);
    // -1 matches no element, so the first row gets selected.
    fill(-1);
}

bool WpHeaderFooterDialog::edit(WpPagedView *view, QWidget *parent)
{
    // Runs modally; without a parent the view's window is used.
    WpHeaderFooterDialog dialog(view, parent ? parent : view->window());
    return dialog.exec() == Accepted;
}

void WpHeaderFooterDialog::fill(int selectElement)
{
    m_list->clear();
    m_rows.clear();
    // With the view gone the list stays empty.
    if (!m_view)
        return;
    const WpDocument &doc = m_view->richText()->document();
    QTreeWidgetItem *select = nullptr;
    for (int i = 0; i < doc.partCount(); ++i) {
        const WpElement &e = doc.elements[size_t(i)];
        // Elements that are neither header nor footer get no row, so rows and element indices
        // differ; m_rows records the index of each row.
        if (e.kind != WpElementKind::Header && e.kind != WpElementKind::Footer)
            continue;
        auto *item = new QTreeWidgetItem(m_list, {kindText(e.kind), rangeText(e.range),
                                                  e.sectionId ? QString::number(e.sectionId) : QStringLiteral("alle"),
                                                  preview(e)});
        m_rows.push_back(i);
        // The first row is taken until the requested element is reached, which then wins.
        if (i == selectElement || !select)
            select = item;
    }
    // The first three columns fit their contents; the text column takes the rest.
    for (int c = 0; c < 3; ++c)
        m_list->resizeColumnToContents(c);
    if (select)
        m_list->setCurrentItem(select);
    updateButtons();
}

void WpHeaderFooterDialog::updateButtons()
{
    const bool any = currentElement() >= 0 && m_view && !m_view->isReadOnly();
    m_remove->setEnabled(any);
    m_edit->setEnabled(any);
}

int WpHeaderFooterDialog::currentElement() const
{
    const int row = m_list->indexOfTopLevelItem(m_list->currentItem());
    // No current item, or a row outside m_rows, gives -1.
    return row >= 0 && row < int(m_rows.size()) ? m_rows[size_t(row)] : -1;
}

void WpHeaderFooterDialog::setCurrentElement(int element)
{
    // An element without a row leaves the current item unchanged.
    for (size_t row = 0; row < m_rows.size(); ++row)
        if (m_rows[row] == element)
            m_list->setCurrentItem(m_list->topLevelItem(int(row)));
}

void WpHeaderFooterDialog::setNewRange(WpElementRange range)
{
    // A range that is not offered gives index -1, which leaves the combo box empty.
    m_range->setCurrentIndex(m_range->findData(int(range)));
}

void WpHeaderFooterDialog::setNewSection(int sectionId)
{
    // An unknown section id leaves the selection as it is.
    const int index = m_section->findData(sectionId);
    if (index >= 0)
        m_section->setCurrentIndex(index);
}

int WpHeaderFooterDialog::addHeader()
{
    return add(WpElementKind::Header);
}

int WpHeaderFooterDialog::addFooter()
{
    return add(WpElementKind::Footer);
}

int WpHeaderFooterDialog::add(WpElementKind kind)
{
    if (!m_view || m_view->isReadOnly())
        return -1;
    WpDocument &doc = m_view->richText()->document();
    const auto range = WpElementRange(m_range->currentData().toInt());
    const int section = m_section->currentData().toInt();
    for (int i = 0; i < doc.partCount(); ++i) {
        const WpElement &e = doc.elements[size_t(i)];
        // Only one element per kind, range and section is allowed; a duplicate is selected and
        // reported instead of added.
        if (e.kind == kind && e.range == range && e.sectionId == section) {
            setCurrentElement(i);
            ui().messageBox(QStringLiteral("Für diese Seiten gibt es schon eine %1.").arg(kindText(kind)),
                            windowTitle(), ButtonOk, DialogIcon::Information);
            return -1;
        }
    }
    WpEditor &editor = m_view->editor();
    editor.recordUndo();
    WpElement e;
    e.kind = kind;
    e.range = range;
    e.sectionId = section;
    // The new element starts with one empty paragraph.
    e.paragraphs.emplace_back();
    doc.elements.push_back(std::move(e));
    m_view->edited();
    m_changed = true;
    // The new element was appended, so the last index is selected on refill and returned.
    fill(doc.partCount() - 1);
    return doc.partCount() - 1;
}

bool WpHeaderFooterDialog::removeCurrent()
{
    const int element = currentElement();
    if (!m_view || m_view->isReadOnly() || element < 0)
        return false;
    WpEditor &editor = m_view->editor();
    // positions in later elements would point elsewhere once the element is gone
    if (editor.caret().part >= 0 || editor.anchor().part >= 0)
        m_view->leaveElement();
    // The undo step is recorded after leaving the element and before erasing it.
    editor.recordUndo();
    WpDocument &doc = m_view->richText()->document();
    doc.elements.erase(doc.elements.begin() + element);
    m_view->edited();
    m_changed = true;
    // The element that moved into the freed index is selected, or the new last one when the
    // removed element was last.
    fill(element < doc.partCount() ? element : doc.partCount() - 1);
    return true;
}

bool WpHeaderFooterDialog::editCurrent()
{
    const int element = currentElement();
    if (!m_view || m_view->isReadOnly() || element < 0)
        return false;
    // Marked changed because the dialog then ends with accept(), which the caller reads as a
    // possible change.
    m_changed = true;
    // accept() hides the dialog and sets its result to Accepted before the view opens the element
    // for editing and takes the focus.
    accept();
    m_view->editElement(element);
    m_view->setFocus();
    return true;
}

} // namespace kv::wp

#pragma once
// "Kopfzeile/Fußzeile": the header and footer elements of a paged view's document with the pages and the
// section they apply to. Adds a header or footer for one of the eight page ranges (in one section or in
// all), deletes one, or closes and puts the caret into one for editing. Each change is one undo step.
#include "wp/model/WpDocument.h"

#include <QDialog>
#include <QPointer>

class QComboBox;
class QPushButton;
class QTreeWidget;

namespace kv::wp {

class WpPagedView;

class WpHeaderFooterDialog : public QDialog
{
    Q_OBJECT
public:
    // The eight ranges offered, in the order of the list.
    static const WpElementRange Ranges[8];
    // German name of a range ("Alle Seiten", "Ungerade Seiten", ...).
    static QString rangeText(WpElementRange range);

    // Shows the dialog modally on the view; true when the document was changed or an element was chosen
    // for editing.
    static bool edit(WpPagedView *view, QWidget *parent = nullptr);

    explicit WpHeaderFooterDialog(WpPagedView *view, QWidget *parent = nullptr);

    // Rows of the list: element indexes of the document's headers and footers.
    const std::vector<int> &rows() const { return m_rows; }
    int currentElement() const;
    void setCurrentElement(int element);
    // The range and section chosen for adding (section 0: all sections).
    void setNewRange(WpElementRange range);
    void setNewSection(int sectionId);

public slots:
    // Adds a header or footer for the chosen range; one that already exists for it is selected instead
    // (with a message). Returns the new element's index, or -1.
    int addHeader();
    int addFooter();
    // Deletes the selected element.
    bool removeCurrent();
    // Closes the dialog and puts the caret into the selected element.
    bool editCurrent();

private:
    int add(WpElementKind kind);
    void fill(int selectElement);
    void updateButtons();

    QPointer<WpPagedView> m_view;
    std::vector<int> m_rows;
    bool m_changed = false;
    QTreeWidget *m_list = nullptr;
    QComboBox *m_range = nullptr;
    QComboBox *m_section = nullptr;
    QPushButton *m_remove = nullptr;
    QPushButton *m_edit = nullptr;
};

} // namespace kv::wp

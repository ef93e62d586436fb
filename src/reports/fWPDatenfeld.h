#pragma once
// The data-field tool window of the form editor: field names per data source ("schule", "schueler", "zeugnis")
// from the merge-field catalogue, inserted as "Name@source" at the caret of the target view. Stays on top and
// only hides when closed.
#include <QDialog>
#include <QStringList>

class QComboBox;
class QPushButton;

namespace kv {

namespace wp {
class WpPagedView;
}

class TfrmWPDatenfeld : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmWPDatenfeld(QWidget *parent = nullptr);

    // The catalogue's field names of a source (lower case); empty for "brief" and any unknown source.
    static QStringList catalogue(const QString &source);

    void setTargetView(wp::WpPagedView *view) { m_view = view; }
    void FillFieldList();
    // "Einfügen": the field "name@source" (or "Feld") at the caret of the target view.
    void btInsertClick();

    QComboBox *cbFeldname = nullptr;
    QComboBox *cbDatenquelle = nullptr;
    QPushButton *btInsert = nullptr;
    QPushButton *btClose = nullptr;

private:
    wp::WpPagedView *m_view = nullptr;
};

} // namespace kv

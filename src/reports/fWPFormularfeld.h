#pragma once
// The form-field tool window of the form editor: form fields (filled on screen in the report preview) named
// after the grade table's field keys or a typed name, inserted at the caret of the target view. Stays on top
// and only hides when closed.
#include <QDialog>

class QComboBox;
class QPushButton;

namespace kv {

namespace wp {
class WpPagedView;
}

class TfrmWPFormularfeld : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmWPFormularfeld(QWidget *parent = nullptr);

    void setTargetView(wp::WpPagedView *view) { m_view = view; }
    // Replaces the offered names (the editor does so each time it shows the window from hidden).
    void setFieldKeys(const QStringList &keys);
    // "Einfügen": a form field with the chosen or typed name (or "Feld") at the caret of the target view.
    void btInsertClick();

    QComboBox *cbFeldname = nullptr;
    QPushButton *btInsert = nullptr;
    QPushButton *btClose = nullptr;

private:
    wp::WpPagedView *m_view = nullptr;
};

} // namespace kv

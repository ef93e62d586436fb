#pragma once
// "Tabelle einfügen": the number of columns and rows of a new table and its width, either a fixed width in
// centimetres or "automatisch" (the width of the text between the page margins).
#include <QDialog>

class QRadioButton;
class QSpinBox;

namespace kv::wp {

namespace dialogs {
class WpLengthSpin;
}

class WpInsertTableDialog : public QDialog
{
    Q_OBJECT
public:
    static constexpr int MaxColumns = 63;
    static constexpr int MaxRows = 999;

    explicit WpInsertTableDialog(QWidget *parent = nullptr);

    int columns() const;
    int rows() const;
    // Twips; 0 for "automatisch".
    int widthTwips() const;
    void setColumns(int columns);
    void setRows(int rows);
    // 0 selects "automatisch".
    void setWidthTwips(int twips);

private:
    QSpinBox *m_columns = nullptr;
    QSpinBox *m_rows = nullptr;
    QRadioButton *m_automatic = nullptr;
    QRadioButton *m_fixed = nullptr;
    dialogs::WpLengthSpin *m_width = nullptr;
};

} // namespace kv::wp

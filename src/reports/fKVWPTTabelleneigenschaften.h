#pragma once
// The table dialog: table width and position, column width and vertical alignment, row height.
#include "reportcore/KVWPTTable.h"

#include <QDialog>

class QComboBox;
class QDoubleSpinBox;

namespace kv {

class TfrmKVWPTTabelleneigenschaften : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmKVWPTTabelleneigenschaften(QWidget *parent = nullptr);

    void setValues(const TableProperties &values);
    TableProperties values() const;
    // Shows the dialog modally; true when it was closed with OK.
    bool Execute();

    QDoubleSpinBox *eTableWidth = nullptr;
    QComboBox *cbTableBoxAlign = nullptr;
    QDoubleSpinBox *eCellWidth = nullptr;
    QComboBox *cbVertAlign = nullptr;
    QDoubleSpinBox *eRowHeight = nullptr;
    QComboBox *cbRowheightFormat = nullptr;

private:
    TableProperties m_values;
};

} // namespace kv

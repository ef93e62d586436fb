#pragma once
// Qt model over a GridSource: the model's rows are the source rows below the fixed header rows,
// the horizontal header shows source row 0, the columns are the source columns one to one.
#include "platform/grid/GridHooks.h"

#include <QAbstractTableModel>

namespace kv {

class GridSource;

class GridModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Role { MarkRole = Qt::UserRole + 1 };

    explicit GridModel(QObject *parent = nullptr);

    void setSource(GridSource *source);
    GridSource *source() const { return m_source; }
    void setHooks(const GridHooks &hooks) { m_hooks = hooks; }
    const GridHooks &hooks() const { return m_hooks; }

    // Rows of the source above the model's first row; row 0 of them is the column title.
    void setFixedRows(int rows);
    int fixedRows() const { return m_fixedRows; }
    void setFixedColor(const QColor &color) { m_fixedColor = color; }
    QColor fixedColor() const { return m_fixedColor; }
    void setFixedColumns(int cols) { m_fixedCols = cols; }

    // Picks up changes made to the source behind the model's back.
    void refresh();

    int toSourceRow(int modelRow) const { return modelRow + m_fixedRows; }
    int toModelRow(int sourceRow) const { return sourceRow - m_fixedRows; }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

Q_SIGNALS:
    // A cell was written through the model (an in-place edit); absolute coordinates.
    void cellEdited(int col, int row);

private:
    QVariant styleData(int col, int row, int role) const;

    GridSource *m_source = nullptr;
    GridHooks m_hooks;
    int m_fixedRows = 1;
    int m_fixedCols = 0;
    int m_rows = 0;
    int m_cols = 0;
    QColor m_fixedColor = QColor(0xF0, 0xF3, 0xF4);
};

} // namespace kv

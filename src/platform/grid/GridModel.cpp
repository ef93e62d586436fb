/*
 * Presents a GridSource to Qt as a flat table model. Model row 0 is source row m_fixedRows,
 * columns map one to one, and source row 0 feeds the horizontal header. The cached counts m_rows
 * and m_cols change only in setSource, setFixedRows and refresh, each inside a model reset. Text
 * and marks come straight from the source, styling roles go through the cellStyle hook in
 * styleData, and in-place edits return through setData.
 */
#include "platform/grid/GridModel.h"

#include "platform/grid/GridSource.h"

#include <QFont>

namespace kv {

GridModel::GridModel(QObject *parent) : QAbstractTableModel(parent) {}

void GridModel::setSource(GridSource *source)
{
    beginResetModel();
    m_source = source;
    // Example: 25 source rows with 1 fixed row give 24 model rows; a source shorter than its fixed
    // rows gives 0, never a negative count.
    m_rows = source ? qMax(0, source->rowCount() - m_fixedRows) : 0;
    m_cols = source ? source->columnCount() : 0;
    endResetModel();
}

void GridModel::setFixedRows(int rows)
{
    if (rows == m_fixedRows)
        return;
    beginResetModel();
    m_fixedRows = qMax(0, rows);
    m_rows = m_source ? qMax(0, m_source->rowCount() - m_fixedRows) : 0;
    endResetModel();
}

void GridModel::refresh()
{
    const int rows = m_source ? qMax(0, m_source->rowCount() - m_fixedRows) : 0;
    const int cols = m_source ? m_source->columnCount() : 0;
    // A changed shape needs a full reset, since rows or columns may have come or gone anywhere; an
    // unchanged shape only repaints every cell and title, which keeps the views' current index.
    if (rows != m_rows || cols != m_cols) {
        beginResetModel();
        m_rows = rows;
        m_cols = cols;
        endResetModel();
        return;
    }
    if (m_rows > 0 && m_cols > 0)
        Q_EMIT dataChanged(index(0, 0), index(m_rows - 1, m_cols - 1));
    if (m_cols > 0)
        Q_EMIT headerDataChanged(Qt::Horizontal, 0, m_cols - 1);
}

int GridModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_rows;
}

int GridModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_cols;
}

QVariant GridModel::styleData(int col, int row, int role) const
{
    // Through data the row is already shifted past the fixed rows, so there only columns left of
    // m_fixedCols count as fixed; through headerData row 0 is always fixed.
    const bool fixed = row < m_fixedRows || col < m_fixedCols;
    GridCellStyle style;
    if (m_hooks.cellStyle)
        m_hooks.cellStyle(col, row, style);
    switch (role) {
    case Qt::BackgroundRole:
        if (style.background.isValid())
            return style.background;
        return fixed ? QVariant(m_fixedColor) : QVariant();
    case Qt::ForegroundRole:
        return style.foreground.isValid() ? QVariant(style.foreground) : QVariant();
    case Qt::FontRole:
        if (style.bold) {
            QFont f;
            f.setBold(true);
            return f;
        }
        return QVariant();
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(style.alignment);
    default:
        return QVariant();
    }
}

QVariant GridModel::data(const QModelIndex &index, int role) const
{
    if (!m_source || !index.isValid())
        return QVariant();
    const int col = index.column();
    const int row = toSourceRow(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return m_source->text(col, row);
    case MarkRole:
        return m_source->mark(col, row);
    case Qt::BackgroundRole:
    case Qt::ForegroundRole:
    case Qt::FontRole:
    case Qt::TextAlignmentRole:
        return styleData(col, row, role);
    default:
        return QVariant();
    }
}

bool GridModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!m_source || !index.isValid() || role != Qt::EditRole)
        return false;
    const int row = toSourceRow(index.row());
    const QString text = value.toString();
    // The source is written only on a real change, but dataChanged and cellEdited are emitted even
    // when the text was the same.
    if (m_source->text(index.column(), row) != text)
        m_source->setText(index.column(), row, text);
    Q_EMIT dataChanged(index, index);
    Q_EMIT cellEdited(index.column(), row);
    return true;
}

Qt::ItemFlags GridModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled;
    // Fixed columns are enabled but never selectable or editable, whatever canEdit answers.
    if (index.column() < m_fixedCols)
        return f;
    f |= Qt::ItemIsSelectable;
    if (m_hooks.canEdit && m_hooks.canEdit(index.column(), toSourceRow(index.row())))
        f |= Qt::ItemIsEditable;
    return f;
}

QVariant GridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // With no fixed row there is no title row, so the base class's default section labels are
    // used.
    if (orientation != Qt::Horizontal || !m_source || m_fixedRows < 1 || m_source->rowCount() < 1)
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (role) {
    case Qt::DisplayRole:
        return m_source->text(section, 0);
    case Qt::BackgroundRole:
    case Qt::ForegroundRole:
    case Qt::FontRole:
    case Qt::TextAlignmentRole:
        return styleData(section, 0, role);
    default:
        return QVariant();
    }
}

} // namespace kv

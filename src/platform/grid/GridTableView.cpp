#include "platform/grid/GridTableView.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>

namespace kv {

GridTableView::GridTableView(QWidget *parent) : QTableView(parent) {}

void GridTableView::commitAndClose(QWidget *editor)
{
    commitData(editor);
    QTableView::closeEditor(editor, QAbstractItemDelegate::NoHint);
}

void GridTableView::cancelEditor(QWidget *editor)
{
    QTableView::closeEditor(editor, QAbstractItemDelegate::RevertModelCache);
}

void GridTableView::moveDown()
{
    const QModelIndex cur = currentIndex();
    if (cur.isValid() && cur.row() + 1 < model()->rowCount()) {
        int next = cur.row() + 1;
        while (next < model()->rowCount() && isRowHidden(next))
            ++next;
        if (next < model()->rowCount())
            setCurrentIndex(model()->index(next, cur.column()));
    }
}

void GridTableView::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    // The editor of the cell left behind is closed here with the hint for a row change; only Enter moves down.
    const bool outer = m_changingCurrent;
    m_changingCurrent = true;
    QTableView::currentChanged(current, previous);
    m_changingCurrent = outer;
}

void GridTableView::closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint)
{
    if (hint == QAbstractItemDelegate::SubmitModelCache && !m_changingCurrent) {
        QTableView::closeEditor(editor, QAbstractItemDelegate::NoHint);
        moveDown();
        return;
    }
    QTableView::closeEditor(editor, hint);
}

void GridTableView::keyPressEvent(QKeyEvent *event)
{
    if (!isEditing()) {
        const QModelIndex cur = currentIndex();
        const bool editable = cur.isValid() && (model()->flags(cur) & Qt::ItemIsEditable);
        if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && !editable) {
            moveDown();
            return;
        }
        // The cell's editor is meant to be open always; where it was closed (Esc, a code set from the menu), Delete
        // and Backspace open it, with the whole value marked, and remove the value there.
        if (editable && (event->key() == Qt::Key_Delete || event->key() == Qt::Key_Backspace) &&
            !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier))) {
            edit(cur);
            QWidget *editor = indexWidget(cur);
            if (auto *combo = qobject_cast<QComboBox *>(editor))
                editor = combo->lineEdit();
            if (editor && isEditing()) {
                QKeyEvent copy(event->type(), event->key(), event->modifiers(), event->text());
                QApplication::sendEvent(editor, &copy);
                return;
            }
        }
        if (!editable && !event->text().isEmpty() && event->text().at(0).isPrint() &&
            !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
            Q_EMIT keyTyped(event->text());
            return;
        }
    }
    QTableView::keyPressEvent(event);
}

} // namespace kv

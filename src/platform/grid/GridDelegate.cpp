#include "platform/grid/GridDelegate.h"

#include "platform/grid/GridModel.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QTimer>

namespace kv {

GridDelegate::GridDelegate(QObject *parent) : QStyledItemDelegate(parent) {}

void GridDelegate::paintMark(QPainter *painter, const QRectF &cell, int mark, double size)
{
    if (mark == 0)
        return;
    QRectF r(cell.right() - size, cell.top(), size, size);
    if (mark == 2)
        r.moveBottom(cell.bottom());
    else if (mark != 1)
        r.setHeight(2 * size);
    painter->fillRect(r.intersected(cell), Qt::gray);
}

void GridDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QStyledItemDelegate::paint(painter, option, index);
    const int mark = index.data(GridModel::MarkRole).toInt();
    if (mark != 0) {
        painter->save();
        paintMark(painter, option.rect, mark);
        painter->restore();
    }
}

static const GridModel *gridModel(const QModelIndex &index)
{
    return qobject_cast<const GridModel *>(index.model());
}

QWidget *GridDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    Q_UNUSED(option);
    const GridModel *model = gridModel(index);
    GridEditorKind kind = GridEditorKind::Text;
    if (model && model->hooks().editorKind)
        kind = model->hooks().editorKind(index.column(), model->toSourceRow(index.row()));
    QWidget *editor = nullptr;
    if (kind == GridEditorKind::Combo) {
        auto *combo = new QComboBox(parent);
        combo->setEditable(true);
        combo->setInsertPolicy(QComboBox::NoInsert);
        combo->setFrame(false);
        combo->lineEdit()->installEventFilter(const_cast<GridDelegate *>(this));
        editor = combo;
    } else {
        auto *edit = new QLineEdit(parent);
        edit->setFrame(false);
        editor = edit;
    }
    editor->setAutoFillBackground(true);
    // A right click or the menu key on the cell being edited belongs to the grid: the editor passes it on to the
    // view, which opens the grid's own menu for the cell, as on every other cell.
    editor->setContextMenuPolicy(Qt::NoContextMenu);
    if (auto *combo = qobject_cast<QComboBox *>(editor))
        combo->lineEdit()->setContextMenuPolicy(Qt::NoContextMenu);
    m_editor = editor;
    m_editorIndex = index;
    return editor;
}

void GridDelegate::destroyEditor(QWidget *editor, const QModelIndex &index) const
{
    if (editor == m_editor) {
        m_editor = nullptr;
        m_editorIndex = QPersistentModelIndex();
    }
    QStyledItemDelegate::destroyEditor(editor, index);
}

QString GridDelegate::editorText(QWidget *editor)
{
    if (auto *combo = qobject_cast<QComboBox *>(editor))
        return combo->currentText();
    if (auto *edit = qobject_cast<QLineEdit *>(editor))
        return edit->text();
    return QString();
}

void GridDelegate::setEditorText(QWidget *editor, const QString &text)
{
    if (auto *combo = qobject_cast<QComboBox *>(editor)) {
        combo->setEditText(text);
        combo->lineEdit()->selectAll();
    } else if (auto *edit = qobject_cast<QLineEdit *>(editor)) {
        edit->setText(text);
        edit->selectAll();
    }
}

void GridDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    setEditorText(editor, index.data(Qt::EditRole).toString());
}

bool GridDelegate::validate(const QModelIndex &index, QString &value) const
{
    const GridModel *model = gridModel(index);
    if (!model || !model->hooks().validate)
        return true;
    GridNotice notice;
    if (model->hooks().validate(index.column(), model->toSourceRow(index.row()), value, notice))
        return true;
    Q_EMIT const_cast<GridDelegate *>(this)->refused(index, notice);
    return false;
}

void GridDelegate::setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const
{
    QString value = editorText(editor);
    // An unchanged value is not checked again, so a stored value never locks the user in its cell.
    if (value == index.data(Qt::EditRole).toString())
        return;
    if (!validate(index, value))
        return;
    model->setData(index, value, Qt::EditRole);
}

bool GridDelegate::editorValueAccepted()
{
    if (!m_editor || !m_editorIndex.isValid())
        return true;
    QString value = editorText(m_editor);
    if (value == m_editorIndex.data(Qt::EditRole).toString())
        return true;
    return validate(m_editorIndex, value);
}

bool GridDelegate::eventFilter(QObject *object, QEvent *event)
{
    QWidget *editor = qobject_cast<QWidget *>(object);
    if (editor && qobject_cast<QComboBox *>(editor->parentWidget()))
        editor = editor->parentWidget();
    if (!editor || editor != m_editor)
        return QStyledItemDelegate::eventFilter(object, event);

    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        switch (key->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Tab:
        case Qt::Key_Backtab: {
            if (!editorValueAccepted())
                return true;
            Q_EMIT commitData(editor);
            QAbstractItemDelegate::EndEditHint hint = QAbstractItemDelegate::SubmitModelCache;
            if (key->key() == Qt::Key_Tab)
                hint = QAbstractItemDelegate::EditNextItem;
            else if (key->key() == Qt::Key_Backtab)
                hint = QAbstractItemDelegate::EditPreviousItem;
            Q_EMIT closeEditor(editor, hint);
            return true;
        }
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
            if (!editorValueAccepted())
                return true;
            // The combo box of a subject-name cell would take the arrow and page keys for its (empty) list; they
            // move the cursor through the table as in every other cell.
            if (qobject_cast<QComboBox *>(editor) && !(key->modifiers() & Qt::AltModifier) && editor->parentWidget()) {
                QApplication::sendEvent(editor->parentWidget(), key);
                return true;
            }
            if (object != editor)
                return false;
            break;
        case Qt::Key_Left:
        case Qt::Key_Right:
        case Qt::Key_Home:
        case Qt::Key_End: {
            // The editor is always open, so the left and right keys leave it at its ends: left (and Home) with the
            // caret at the start, right (and End) with the caret at the end, either also when the whole text is
            // selected. Inside the text they move the caret.
            auto *line = qobject_cast<QLineEdit *>(object);
            if (!line || (key->modifiers() & ~Qt::KeypadModifier) || !editor->parentWidget())
                break;
            const int length = line->text().size();
            const bool whole = line->hasSelectedText() && line->selectionStart() == 0 && line->selectionEnd() == length;
            const bool atEnd = (key->key() == Qt::Key_Right || key->key() == Qt::Key_End)
                                   ? (whole || (!line->hasSelectedText() && line->cursorPosition() == length))
                                   : (whole || (!line->hasSelectedText() && line->cursorPosition() == 0));
            if (!atEnd)
                break;
            if (!editorValueAccepted())
                return true;
            QApplication::sendEvent(editor->parentWidget(), key);
            return true;
        }
        case Qt::Key_Escape:
            break;
        default:
            if (!key->text().isEmpty() && key->text().at(0).isPrint())
                Q_EMIT keyTyped(key->text());
            if (object != editor)
                return false;
            break;
        }
    } else if (event->type() == QEvent::FocusOut) {
        const auto reason = static_cast<QFocusEvent *>(event)->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason && m_editor &&
            !editorValueAccepted()) {
            QPointer<QWidget> keep = editor;
            QTimer::singleShot(0, editor, [keep] {
                if (keep)
                    keep->setFocus();
            });
            return true;
        }
    }
    if (object != editor)
        return false;
    return QStyledItemDelegate::eventFilter(object, event);
}

} // namespace kv

#pragma once
// Cell painting (grey mark drawings) and in-place editors of a GridView: a line edit, or an editable combo
// box for columns that ask for one. A value the owner's validate hook refuses is never stored and keeps
// the editor open: the keys and focus changes that would leave the editor are held back.
#include "platform/grid/GridHooks.h"

#include <QPointer>
#include <QStyledItemDelegate>

namespace kv {

class GridDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    explicit GridDelegate(QObject *parent = nullptr);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void destroyEditor(QWidget *editor, const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;

    QWidget *currentEditor() const { return m_editor; }
    QModelIndex currentEditorIndex() const { return m_editorIndex; }
    static QString editorText(QWidget *editor);
    static void setEditorText(QWidget *editor, const QString &text);
    // Asks the validate hook about the open editor's text; false (and refused) when it is refused.
    bool editorValueAccepted();

    // Draws the mark of a cell: 1 a square top right, 2 a square bottom right, others a bar from the top right.
    // A cell's mark: a grey square of `size` at the top right (1) or bottom right (2), a bar of twice that height
    // for any other mark (the print passes its own size for the screen's six pixels).
    static void paintMark(QPainter *painter, const QRectF &cell, int mark, double size = 6);

Q_SIGNALS:
    void refused(const QModelIndex &index, const kv::GridNotice &notice);
    void keyTyped(const QString &text);

protected:
    bool eventFilter(QObject *object, QEvent *event) override;

private:
    bool validate(const QModelIndex &index, QString &value) const;

    mutable QPointer<QWidget> m_editor;
    mutable QPersistentModelIndex m_editorIndex;
};

} // namespace kv

#pragma once
// One pane of a GridView: a QTableView whose Enter moves down after an edit and that reports typed
// characters on cells without an in-place editor.
#include <QTableView>

namespace kv {

class GridTableView : public QTableView
{
    Q_OBJECT
public:
    explicit GridTableView(QWidget *parent = nullptr);

    void setBottomMargin(int margin) { setViewportMargins(0, 0, 0, margin); }
    // Stores the open editor's value and closes it; the delegate may refuse.
    void commitAndClose(QWidget *editor);
    void cancelEditor(QWidget *editor);
    bool isEditing() const { return state() == QAbstractItemView::EditingState; }

Q_SIGNALS:
    void keyTyped(const QString &text);

protected:
    void closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint) override;
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void moveDown();

    bool m_changingCurrent = false;
};

} // namespace kv

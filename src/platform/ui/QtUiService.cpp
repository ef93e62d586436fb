#include "platform/ui/QtUiService.h"

#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QHash>

// Placeholder implementation; the full task dialog, wait window and filter handling follow.
namespace kv {

int QtUiService::taskDialog(const TaskDialog &dialog, bool *)
{
    QMessageBox box(m_parent);
    box.setWindowTitle(dialog.title.isEmpty() ? m_product : dialog.title);
    box.setText(QStringLiteral("<b>") + dialog.instruction.toHtmlEscaped() + QStringLiteral("</b>"));
    box.setInformativeText(dialog.content);
    QHash<QAbstractButton *, int> ids;
    for (const TaskButton &b : dialog.buttons)
        ids.insert(static_cast<QAbstractButton *>(box.addButton(b.text, QMessageBox::ActionRole)), b.id);
    box.exec();
    return ids.value(box.clickedButton(), ResultCancel);
}

int QtUiService::messageBox(const QString &text, const QString &caption, int, DialogIcon, bool)
{
    QMessageBox::information(m_parent, caption.isEmpty() ? m_product : caption, text);
    return ResultOk;
}

void QtUiService::beep()
{
    QApplication::beep();
}

bool QtUiService::inputText(const QString &caption, const QString &prompt, QString &value)
{
    bool ok = false;
    const QString v = QInputDialog::getText(m_parent, caption, prompt, QLineEdit::Normal, value, &ok);
    if (ok)
        value = v;
    return ok;
}

bool QtUiService::inputPassword(const QString &caption, const QString &prompt, QString &value)
{
    bool ok = false;
    const QString v = QInputDialog::getText(m_parent, caption, prompt, QLineEdit::Password, QString(), &ok);
    if (ok)
        value = v;
    return ok;
}

int QtUiService::chooseItem(const QString &caption, const QString &prompt, const QStringList &items, int current)
{
    bool ok = false;
    const QString v = QInputDialog::getItem(m_parent, caption, prompt, items, current, false, &ok);
    return ok ? items.indexOf(v) : -1;
}

QString QtUiService::openFileName(FileDialogRequest &request)
{
    return QFileDialog::getOpenFileName(m_parent, request.title, request.initialDir);
}

QString QtUiService::saveFileName(FileDialogRequest &request)
{
    return QFileDialog::getSaveFileName(m_parent, request.title, request.initialDir);
}

QString QtUiService::chooseFolder(const QString &caption, const QString &startDir)
{
    return QFileDialog::getExistingDirectory(m_parent, caption, startDir);
}

void QtUiService::showWait(const QString &) {}
void QtUiService::hideWait() {}
void QtUiService::setBusy(bool) {}

} // namespace kv

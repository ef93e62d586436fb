#pragma once
// UiService on Qt widgets: the real dialogs the teacher sees.
#include "platform/ui/UiService.h"

#include <QPointer>
#include <QWidget>

namespace kv {

class QtUiService : public UiService
{
public:
    void setProductName(const QString &name) override { m_product = name; }
    QString productName() const override { return m_product; }
    int taskDialog(const TaskDialog &dialog, bool *verificationChecked) override;
    int messageBox(const QString &text, const QString &caption, int buttons, DialogIcon icon, bool beepFirst) override;
    void beep() override;
    bool inputText(const QString &caption, const QString &prompt, QString &value) override;
    bool inputPassword(const QString &caption, const QString &prompt, QString &value) override;
    int chooseItem(const QString &caption, const QString &prompt, const QStringList &items, int current) override;
    QString openFileName(FileDialogRequest &request) override;
    QString saveFileName(FileDialogRequest &request) override;
    QString chooseFolder(const QString &caption, const QString &startDir) override;
    void showWait(const QString &text) override;
    void hideWait() override;
    void setBusy(bool busy) override;
    void setParentWidget(QWidget *parent) override { m_parent = parent; }
    QWidget *parentWidget() const override { return m_parent; }

private:
    QString m_product = QStringLiteral("KVX Zensoria light");
    QPointer<QWidget> m_parent;
    QPointer<QWidget> m_wait;
    int m_waitDepth = 0;
    int m_busyDepth = 0;
};

} // namespace kv

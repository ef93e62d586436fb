#pragma once
// UiService on Qt widgets: the real dialogs the teacher sees.
#include "base/UiService.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class QLabel;

namespace kv {

class QtUiService : public UiService
{
public:
    QtUiService();
    ~QtUiService() override;

    void setProductName(const QString &name) override { m_product = name; }
    QString productName() const override { return m_product; }
    int taskDialog(const TaskDialog &dialog, bool *verificationChecked) override;
    int messageBox(const QString &text, const QString &caption, int buttons, DialogIcon icon, bool beepFirst) override;
    void beep() override;
    bool inputText(const QString &caption, const QString &prompt, QString &value) override;
    // The password prompt: window caption "Bitte Kennwort eingeben", caption argument as the field label,
    // prompt as the explanation (empty = the standard explanation).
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

    // Task-dialog content with the simple tags "<br>", "<b>", "<i>" (any case) as rich text;
    // everything else is shown literally.
    static QString contentToHtml(const QString &content);
    // "Desc|*.a;*.b|Desc2|*.c" -> {"Desc (*.a *.b)", "Desc2 (*.c)"}.
    static QStringList qtFilters(const QString &filter);
    // Default suffix for a save dialog: the request's, else the first concrete extension of the chosen filter.
    static QString suffixForFilter(const QString &filter, int filterIndex, const QString &requested);
    // The folder a file dialog opens in for the requested one: the nearest existing folder, empty for none.
    static QString startFolder(const QString &folder);

    // Called before every question, message and file dialog is shown: the program closes its splash window
    // there, so that no dialog ever opens underneath it.
    void setBeforeQuestion(std::function<void()> hook) { m_beforeQuestion = std::move(hook); }

    // The wait window while shown (for checks); nullptr otherwise.
    QWidget *waitWindow() const { return m_wait; }
    int waitDepth() const { return m_waitDepth; }
    int busyDepth() const { return m_busyDepth; }

private:
    QString fileDialog(FileDialogRequest &request, bool save);
    void beforeQuestion();

    QString m_product = QStringLiteral("KVX Zensoria light");
    QPointer<QWidget> m_parent;
    QPointer<QWidget> m_wait;
    QPointer<QLabel> m_waitText;
    int m_waitDepth = 0;
    int m_busyDepth = 0;
    std::function<void()> m_beforeQuestion;
};

// Installs one process-wide QtUiService as the program's service (the program calls it first thing in main).
QtUiService &InstallQtUi();

} // namespace kv

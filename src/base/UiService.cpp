#include "base/UiService.h"

namespace kv {
namespace {

// Answers when no window service is installed (tools, libraries used without a window): every question is
// cancelled, nothing is shown, and the program never blocks.
class HeadlessUi final : public UiService
{
public:
    void setProductName(const QString &name) override { m_name = name; }
    QString productName() const override { return m_name; }
    int taskDialog(const TaskDialog &, bool *) override { return ResultCancel; }
    int messageBox(const QString &, const QString &, int buttons, DialogIcon, bool) override
    {
        return (buttons & ButtonCancel) ? ResultCancel : (buttons & ButtonNo) ? ResultNo : ResultOk;
    }
    void beep() override {}
    bool inputText(const QString &, const QString &, QString &) override { return false; }
    bool inputPassword(const QString &, const QString &, QString &) override { return false; }
    int chooseItem(const QString &, const QString &, const QStringList &, int) override { return -1; }
    QString openFileName(FileDialogRequest &) override { return {}; }
    QString saveFileName(FileDialogRequest &) override { return {}; }
    QString chooseFolder(const QString &, const QString &) override { return {}; }
    void showWait(const QString &) override {}
    void hideWait() override {}
    void setBusy(bool) override {}
    void setParentWidget(QWidget *) override {}
    QWidget *parentWidget() const override { return nullptr; }

private:
    QString m_name = QStringLiteral("KVX Zensoria light");
};

UiService *g_current = nullptr;

UiService &headless()
{
    static HeadlessUi service;
    return service;
}

} // namespace

UiService &ui()
{
    return g_current ? *g_current : headless();
}

UiService *setUi(UiService *service)
{
    UiService *previous = g_current;
    g_current = service;
    return previous;
}

} // namespace kv

#pragma once
// Every question, message, file dialog, wait window and hourglass of the program goes through one
// UiService, so that tests can answer each of them (see RecordingUi) and the program never blocks in a test.
#include <QList>
#include <QString>
#include <QStringList>

class QWidget;

namespace kv {

// Results of questions and message boxes. Custom task-dialog buttons return their own id (100 and up).
enum DialogResult : int {
    ResultNone = 0,
    ResultOk = 1,
    ResultCancel = 2,
    ResultAbort = 3,
    ResultRetry = 4,
    ResultIgnore = 5,
    ResultYes = 6,
    ResultNo = 7,
    ResultClose = 8,
};

// Standard buttons of a task dialog or message box (combinable flags).
enum StandardButton : int {
    ButtonNone = 0,
    ButtonOk = 0x01,
    ButtonYes = 0x02,
    ButtonNo = 0x04,
    ButtonCancel = 0x08,
    ButtonRetry = 0x10,
    ButtonClose = 0x20,
};

// Program: the program's own icon (the application window icon), as in the about box.
enum class DialogIcon { None, Information, Warning, Error, Question, Shield, Program };

struct TaskButton {
    int id = 100;
    QString text;
};

// A task dialog: title (empty = product name), bold instruction line, content with the simple
// tags "<br>", "<b>" and "<i>", custom buttons (ids from 100) and/or standard buttons.
struct TaskDialog {
    QString title;
    DialogIcon icon = DialogIcon::Information;
    QString instruction;
    QString content;
    QList<TaskButton> buttons;
    int standardButtons = ButtonNone;
    int defaultButton = 0;      // a custom id or a DialogResult; 0 = first button
    bool commandLinks = false;  // custom buttons shown as command links
    QString verificationText;   // optional check box under the content
    bool verificationChecked = false;
    QString footer;
};

// Open/save dialog. filter uses the "Description|*.ext;*.ext2|Description|*.x" form;
// filterIndex is 1-based and is written back with the filter the user chose.
struct FileDialogRequest {
    QString title;
    QString filter;
    int filterIndex = 1;
    QString initialDir;
    QString fileName;
    QString defaultSuffix;        // without dot; appended when the typed name has none
    bool overwritePrompt = true;  // save dialog only
    bool fileMustExist = true;    // open dialog only
};

class UiService
{
public:
    virtual ~UiService() = default;

    // Product name used as title of dialogs that do not carry their own.
    virtual void setProductName(const QString &name) = 0;
    virtual QString productName() const = 0;

    virtual int taskDialog(const TaskDialog &dialog, bool *verificationChecked = nullptr) = 0;
    // Plain message box. buttons: StandardButton flags; returns a DialogResult.
    virtual int messageBox(const QString &text, const QString &caption = QString(), int buttons = ButtonOk,
                           DialogIcon icon = DialogIcon::None, bool beepFirst = false) = 0;
    virtual void beep() = 0;

    // Text prompt; returns false when cancelled. value holds the default and receives the answer.
    virtual bool inputText(const QString &caption, const QString &prompt, QString &value) = 0;
    // Masked prompt for a password; the answer is never logged or kept by the service.
    virtual bool inputPassword(const QString &caption, const QString &prompt, QString &value) = 0;
    // Choice from a list; returns the chosen index or -1.
    virtual int chooseItem(const QString &caption, const QString &prompt, const QStringList &items, int current) = 0;

    // Return the chosen path or an empty string when cancelled.
    virtual QString openFileName(FileDialogRequest &request) = 0;
    virtual QString saveFileName(FileDialogRequest &request) = 0;
    virtual QString chooseFolder(const QString &caption, const QString &startDir) = 0;

    // The small non-modal wait window; nested calls are counted.
    virtual void showWait(const QString &text) = 0;
    virtual void hideWait() = 0;
    // Hourglass cursor; nested calls are counted.
    virtual void setBusy(bool busy) = 0;

    // Parent for dialogs (the main window once it exists).
    virtual void setParentWidget(QWidget *parent) = 0;
    virtual QWidget *parentWidget() const = 0;
};

// The program-wide service. Until one is installed (the program installs the Qt widget implementation at
// start, tests a RecordingUi), a silent one answers: every question cancelled, nothing shown.
UiService &ui();
// Installs service (not owned) and returns the previous one; nullptr restores the silent one.
UiService *setUi(UiService *service);

// Keeps the hourglass for a scope.
class BusyCursor
{
public:
    BusyCursor() { ui().setBusy(true); }
    ~BusyCursor() { ui().setBusy(false); }
    BusyCursor(const BusyCursor &) = delete;
    BusyCursor &operator=(const BusyCursor &) = delete;
};

// Keeps the wait window for a scope.
class WaitWindow
{
public:
    explicit WaitWindow(const QString &text) { ui().showWait(text); }
    ~WaitWindow() { ui().hideWait(); }
    WaitWindow(const WaitWindow &) = delete;
    WaitWindow &operator=(const WaitWindow &) = delete;
};

} // namespace kv

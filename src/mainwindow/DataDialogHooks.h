#pragma once
// Connections of the pupil, subject and report-data dialogs to windows of other parts of the program
// (form chooser, report-header editor, help-text window, mail program). The main window fills them;
// a button whose connection is missing stays disabled, so nothing pretends to work.
#include <QString>

#include <functional>

namespace kv {

struct FormChoiceRequest
{
    QString formsDir;   // folder the forms are chosen from
    QString formExt;    // extension of the offered forms, without dot ("zoz")
    QString schoolType; // school-type filter; receives the filter the user left set
    QString current;    // full path of the form to preselect
    QString fileName;   // receives the full path of the chosen form
};

struct MailRequest
{
    QString subject;
    QString body;
    QString attachment;
    QString recipientAddress; // a plain address or empty
    bool showDialog = true;
};

struct DataDialogHooks
{
    // Runs the report-form chooser; true when the user confirmed a form.
    std::function<bool(FormChoiceRequest &request)> chooseForm;
    // Runs the report-header editor.
    std::function<void()> editHeader;
    // Shows a built-in help text in the help-text window.
    std::function<void(const QString &resourceName, const QString &caption)> showHelp;
    // Hands a message to the user's mail program; returns 0 on success.
    std::function<int(const MailRequest &request)> sendMail;
};

} // namespace kv

#pragma once
// How a file operation of the text-module collection ended, and what the user is to be told about it, in order.
// The collection never shows anything itself: whoever called it passes the result to TextModuleMessages::show.
#include <QList>
#include <QString>

namespace kv {

struct TextModuleFileResult
{
    struct Message
    {
        enum class Kind {
            Error, // an error box
            Note,  // a plain box
            Beep,  // the confirmation sound alone
        };
        Kind kind = Kind::Error;
        QString text;
        bool beepFirst = false;
    };

    bool ok = true;
    QString error;           // German text of the failure; empty on success and for a plain "nothing to do"
    QList<Message> messages; // what the user is told, in order (empty when the failure is left to the caller)
    int added = 0;           // modules added (import, default behaviour modules)
    int updated = 0;         // modules replaced (import)

    void addError(const QString &text, bool beepFirst = false)
    {
        messages.append({Message::Kind::Error, text, beepFirst});
    }
    void addNote(const QString &text) { messages.append({Message::Kind::Note, text, false}); }
    void addBeep() { messages.append({Message::Kind::Beep, QString(), false}); }
    // A failure nobody reported yet is reported as an error box; a plain "nothing to do" (no error text) is not.
    void reportFailure(bool beepFirst)
    {
        if (!ok && messages.isEmpty() && !error.isEmpty())
            addError(error, beepFirst);
    }
};

} // namespace kv

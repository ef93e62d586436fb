#pragma once
// Hands a message with an optional attachment to the user's mail program through "xdg-email",
// each value as a separate argument. The mail program shows its own compose window.
#include <QString>
#include <QStringList>

namespace kv {

struct MailMessage
{
    QString subject;
    QString body;
    QString attachment; // path of a file, optional
    QString recipient;  // plain address only; anything else is left out
};

class MailClient
{
public:
    // Result codes of send(): 0 the mail program was started; -1 no mail helper available; 2 it could not be started.
    static int send(const MailMessage &message);
    static QStringList arguments(const MailMessage &message);
    // A plain address "name@host.tld": no blanks, no display name, no options, no list.
    static bool isPlainAddress(const QString &address);

    // The helper program; tests point it at a recorder. Empty = "xdg-email" from PATH.
    static void setProgram(const QString &program);
    static QString program();
};

} // namespace kv

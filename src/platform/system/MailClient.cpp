/*
 * Builds an xdg-email argument list from a message and starts the helper detached, without waiting
 * for it. The helper is the path set by setProgram or, when none is set, xdg-email found on PATH.
 */
#include "platform/system/MailClient.h"

#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

namespace kv {

namespace {
// Shared by every call in the process; empty means the PATH lookup.
QString g_program;
}

void MailClient::setProgram(const QString &program)
{
    g_program = program;
}

QString MailClient::program()
{
    if (!g_program.isEmpty())
        return g_program;
    return QStandardPaths::findExecutable(QStringLiteral("xdg-email"));
}

bool MailClient::isPlainAddress(const QString &address)
{
    static const QRegularExpression re(
        QStringLiteral("^[A-Za-z0-9][A-Za-z0-9._%+\\-]*@[A-Za-z0-9](?:[A-Za-z0-9\\-]*[A-Za-z0-9])?"
                       "(?:\\.[A-Za-z0-9](?:[A-Za-z0-9\\-]*[A-Za-z0-9])?)+$"));
    return address.size() <= 254 && re.match(address).hasMatch();
}

QStringList MailClient::arguments(const MailMessage &message)
{
    QStringList args{QStringLiteral("--utf8")};
    if (!message.subject.isEmpty())
        args << QStringLiteral("--subject") << message.subject;
    if (!message.body.isEmpty())
        args << QStringLiteral("--body") << message.body;
    if (!message.attachment.isEmpty())
        args << QStringLiteral("--attach") << message.attachment;
    const QString to = message.recipient.trimmed();
    // A recipient that is not plain is left out, and the compose window still opens without one.
    if (isPlainAddress(to))
        args << to;
    return args;
}

int MailClient::send(const MailMessage &message)
{
    const QString prog = program();
    if (prog.isEmpty())
        return -1;
    // startDetached returns once the program is launched; what the mail program does afterwards is
    // not reported.
    return QProcess::startDetached(prog, arguments(message)) ? 0 : 2;
}

} // namespace kv

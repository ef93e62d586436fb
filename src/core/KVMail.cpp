/*
 * Hands an e-mail to the platform mail client and, for a non-zero result code, shows an error box
 * before returning that code.
 */
#include "core/KVMail.h"

#include "platform/system/MailClient.h"
#include "base/UiService.h"

namespace kv {

int SendMail(const QString &subject, const QString &body, const QString &attachment, const QString &senderName,
             const QString &senderAddress, const QString &recipientName, const QString &recipientAddress,
             bool showDialog)
{
    // The mail program always shows its compose window and sends from its own account.
    Q_UNUSED(senderName)
    Q_UNUSED(senderAddress)
    Q_UNUSED(recipientName)
    Q_UNUSED(showDialog)
    MailMessage m;
    m.subject = subject;
    m.body = body;
    m.attachment = attachment;
    m.recipient = recipientAddress;
    // Only subject, body, attachment and recipient address reach the client; the names, sender
    // fields and showDialog are ignored. The client's code is returned unchanged, with 0 meaning
    // success.
    const int code = MailClient::send(m);
    if (code != 0)
        ui().messageBox(QStringLiteral("Fehler beim Sendern der E-Mail (") + QString::number(code) +
                            QStringLiteral("."),
                        QString(), ButtonOk, DialogIcon::Error);
    return code;
}

} // namespace kv

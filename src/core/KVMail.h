#pragma once
// Hands an e-mail with an optional attachment to the user's mail program.
#include <QString>

namespace kv {

// Returns 0 on success, otherwise an error code (-1: no mail program available) after showing
// "Fehler beim Sendern der E-Mail (<code>.". The sender is the mail program's own account; a recipient
// address that is not a plain address is left out.
int SendMail(const QString &subject, const QString &body, const QString &attachment, const QString &senderName,
             const QString &senderAddress, const QString &recipientName, const QString &recipientAddress,
             bool showDialog);

} // namespace kv

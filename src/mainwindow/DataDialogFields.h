#pragma once
// Small helpers shared by the pupil, subject and report-data dialogs: the "#"-joined personal data of a pupil,
// the masked birth date, the stored form path, the plain-address check of the mail button and a few widgets.
#include <QString>
#include <QStringList>

class QLabel;
class QToolButton;

namespace kv {
struct MailRequest;
}

namespace kv::dialogfields {

// The part Name ("Religion", "Staat", "Strasse", "PLZ", "Ort", "Telefon", "Fax", "EMail", "EB1", "EB2") of a
// "#"-joined personal-data text; "" for a missing part or an unknown name.
QString personalField(const QString &personal, const QString &name);
// The personal-data text with parts 3 to 10 (Strasse .. EB2) replaced by the given eight values (trimmed, "#"
// turned into a blank). Religion, Staat and any further parts keep what `existing` holds.
QString mergePersonalData(const QString &existing, const QStringList &streetToEb2);
// A text that may be stored in a "#"-joined field: every "#" becomes a blank.
QString withoutHash(const QString &text);
// The text of a one-line field as it may be stored: control characters pasted with it (the line break and tab a
// spreadsheet cell brings) are left out at its ends and become one blank inside.
QString singleLine(const QString &text);

// A birth date as the masked field shows it: "d.m.yyyy" gets its leading zeros, anything else stays.
QString paddedDate(const QString &text);
// The empty masked birth date: two blanks, ".", two blanks, "." and four blanks.
QString emptyMaskedDate();

// File name (without folder) of a stored relative form path, which may use "\" or "/".
QString storedFileName(const QString &path);
// The path of `file` relative to `formsDir`, written with "\" and at most 300 characters;
// "" when the file does not lie inside the forms folder.
QString relativeFormPath(const QString &formsDir, const QString &file);

// True for a plain mail address ("name@host.tld"): no blanks, display name, options or list.
bool isPlainMailAddress(const QString &address);
// Hands the message to the user's mail program through SendMail; 0 on success (failures are reported there).
int defaultSendMail(const MailRequest &request);

// The coloured title band at the top of the dialogs.
QLabel *titleBand(const QString &text);
// A small tool button with an object name, a caption and a hint.
QToolButton *toolButton(const QString &name, const QString &caption, const QString &hint);

} // namespace kv::dialogfields

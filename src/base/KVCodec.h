#pragma once
// Single-byte code pages of the program's files: Windows-1252 for texts and most files,
// CP850 for the OEM tables of dBase files. Independent of the system locale.
#include <QByteArray>
#include <QByteArrayView>
#include <QString>

class QMimeData;

namespace kv {

enum class CodePage { Windows1252, Cp850 };

// Decodes single-byte text; every byte maps to exactly one character.
QString decodeSingleByte(QByteArrayView bytes, CodePage cp = CodePage::Windows1252);
// Encodes to single-byte text; a character the code page lacks becomes '?'.
QByteArray encodeSingleByte(const QString &text, CodePage cp = CodePage::Windows1252);
// True when every character of text exists in the code page.
bool fitsCodePage(const QString &text, CodePage cp = CodePage::Windows1252);

// Text that comes from other programs (pupil lists, pasted tables): UTF-8 when it starts with the UTF-8
// byte-order mark or is valid UTF-8 with bytes above 127 ("CSV UTF-8" of a spreadsheet), UTF-16 when it starts
// with a UTF-16 byte-order mark ("Unicode text" of a spreadsheet), else Windows-1252.
// The byte-order mark is dropped, so it never becomes part of the first field.
QString decodeImportedText(const QByteArray &bytes);
// The plain text of a clipboard or drop, decoded as above from the bytes it offers; without plain-text bytes
// its text, without a byte-order mark.
QString importedPlainText(const QMimeData &data);

// The order of German lists (pupil names, file lists): letter case does not count, umlauts stand with their
// base letters and "ß" as "ss"; texts that differ only in case keep a fixed order. < 0, 0 or > 0 as compare().
int compareGerman(const QString &a, const QString &b);

// Text brought from a word processor, made fit for a report: its manual line breaks (a vertical tab from Word, a
// form feed, the line and paragraph separators of others) become line feeds, other control characters but tab,
// line feed and carriage return are left out (they would print as boxes).
QString wordProcessorLineBreaks(const QString &text);

inline QString fromWindows1252(const QByteArray &bytes)
{
    return decodeSingleByte(bytes, CodePage::Windows1252);
}
inline QByteArray toWindows1252(const QString &text)
{
    return encodeSingleByte(text, CodePage::Windows1252);
}
inline QString fromCp850(const QByteArray &bytes)
{
    return decodeSingleByte(bytes, CodePage::Cp850);
}
inline QByteArray toCp850(const QString &text)
{
    return encodeSingleByte(text, CodePage::Cp850);
}

} // namespace kv

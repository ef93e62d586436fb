#pragma once
// The XMP metadata packet of every PDF the program writes (own writer and the toolkit's alike): title, creating
// program, producer, dates and the PDF/A-1b claim.
#include <QByteArray>
#include <QString>

namespace kv::wp {

class PdfXmpMetadata
{
public:
    // date as "yyyy-MM-ddThh:mm:ssZ"; an author (the document information's Author) only when not empty
    static QByteArray packet(const QString &title, const QString &creator, const QString &producer,
                             const QByteArray &date, const QString &author = QString());
};

} // namespace kv::wp

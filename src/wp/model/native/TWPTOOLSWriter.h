#pragma once
// Writes a WpDocument in the native word-processor text format ("WPTOOLS"). One writer object serves
// one save; the program saves with the bare format name, without options.
#include "wp/model/WpDocument.h"
#include "wp/model/native/WpFormatOptions.h"

#include <QByteArray>
#include <QHash>
#include <QSet>

#include <vector>

namespace kv::wp {

class TWPTOOLSWriter
{
public:
    explicit TWPTOOLSWriter(const WpFormatOptions &options = {});
    QByteArray write(const WpDocument &document);

    // Convenience: the document as bytes under a format name such as "WPTOOLS-abbreviated".
    static QByteArray save(const WpDocument &document, const QString &formatName = QStringLiteral("WPTOOLS"));

private:
    void writeHead();
    void writeNumberStyles();
    void writeStyleSheet();
    int styleNumber(int styleIndex);
    void writeStyle(int styleIndex, int depth);
    int defineCharSet(int charAttr);
    void writeElement(size_t index);
    void writeParagraph(const WpParagraph &p, bool inRow = false);
    void writeText(const WpParagraph &p);
    bool willWrite(const WpTextObject &object) const;
    void writeObject(const WpChar &c);
    // Closes every pair still open, innermost first.
    void writeEndTags();
    bool sectionWritten(int id) const;

    void put(const char *s) { m_out.append(s); }
    void put(const QByteArray &s) { m_out.append(s); }
    void putNum(qint64 v) { m_out.append(QByteArray::number(v)); }
    void putEscaped(const QString &s);   // attribute values called "escaped"
    void putUnescaped(const QString &s); // byte for byte in Windows-1252
    void putTextChar(char16_t c);        // a character of the text

    WpFormatOptions m_opt;
    const WpDocument *m_doc = nullptr;
    QByteArray m_out;
    std::vector<int> m_styleNumbers; // per style index, 0 = not yet written
    int m_styleCounter = 0;
    QHash<QString, int> m_charSetNumbers; // definition text -> number (equal sets share a number)
    std::vector<int> m_charSetByIndex;    // per char set index + 1 -> number, 0 unknown
    int m_charSetCounter = 0;
    int m_lastCharSet = 0;
    std::vector<int> m_openPairs;
    QHash<int, int> m_openPairCount; // tag -> how many pairs of it are open
    std::vector<bool> m_elementWritten;
};

} // namespace kv::wp

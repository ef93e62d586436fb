#pragma once
// A quick reader for the plain XML that grade files hold: UTF-8 (with or without byte-order mark), elements,
// attributes, text with the five predefined entities, comments. It gives up on everything else (and on every fault), so
// that the caller reads the bytes with QXmlStreamReader instead, which also words the errors; what it reads, it reports
// as that reader would (the same names, attribute values, text pieces and whitespace flags).
#include <QByteArray>
#include <QStringView>

#include <string>
#include <vector>

namespace kv {

class PlainXmlScanner
{
public:
    // Receives the document's events in order. A false return stops the scan (the scan then gives up).
    class Handler
    {
    public:
        virtual ~Handler() = default;
        // Attributes of the element are asked through scanner.attribute() during the call.
        virtual bool startElement(QStringView name, const PlainXmlScanner &scanner) = 0;
        // Whether the next text of the current element is needed; the scanner then skips decoding it.
        virtual bool wantsText() const = 0;
        // A piece of text between two pieces of markup, line ends normalised, entities replaced. whitespace:
        // only spaces, tabs and line ends, as QXmlStreamReader::isWhitespace() says.
        virtual void characters(QStringView text, bool whitespace) = 0;
        virtual void endElement() = 0;
    };

    // True when the whole document was read; false when the scanner gave up (the handler may have heard a part).
    static bool scan(const QByteArray &bytes, Handler &handler);

    // The value of the current element's first attribute whose name equals name regardless of case; a null view
    // when there is none.
    QStringView attribute(QStringView name) const;
    // All attributes of the current element, in the order of the file.
    int attributeCount() const { return m_attributeCount; }
    QStringView attributeName(int i) const;
    QStringView attributeValue(int i) const;

private:
    struct Attribute
    {
        std::u16string name;
        std::u16string value;
    };

    explicit PlainXmlScanner(const QByteArray &bytes, Handler &handler);
    bool run();
    bool skipProlog();
    bool skipComment();
    bool readElement();
    bool readName(const char *&begin, const char *&end);
    bool readAttributeValue(std::u16string &out);
    bool readText(bool decode, bool &whitespace);
    bool skipSpace();
    bool readDeclaration();

    const char *m_p;
    const char *m_end;
    Handler &m_handler;
    std::vector<Attribute> m_attributes;
    int m_attributeCount = 0;
    std::u16string m_name;
    std::u16string m_text;
    struct Open
    {
        const char *name;
        qsizetype size;
    };
    std::vector<Open> m_open;
};

} // namespace kv

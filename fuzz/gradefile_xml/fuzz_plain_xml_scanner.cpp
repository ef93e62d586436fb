// Fuzz target: the quick XML scanner of the grade-file reader against QXmlStreamReader. Whatever the scanner reads
// must be well-formed for QXmlStreamReader and give the same elements, attributes and text pieces.
#include "gradefile/PlainXmlScanner.h"

#include <QCoreApplication>
#include <QStringList>
#include <QXmlStreamReader>

#include <cstdlib>

namespace {

QString event(QChar kind, QStringView a, QStringView b = {})
{
    return QString(kind) + a.toString() + QLatin1Char('\x1f') + b.toString();
}

class Recorder : public kv::PlainXmlScanner::Handler
{
public:
    bool startElement(QStringView name, const kv::PlainXmlScanner &scanner) override
    {
        events << event(u'<', name);
        for (int i = 0; i < scanner.attributeCount(); ++i)
            events << event(u'@', scanner.attributeName(i), scanner.attributeValue(i));
        return true;
    }
    bool wantsText() const override { return true; }
    void characters(QStringView text, bool whitespace) override { events << event(whitespace ? u' ' : u't', text); }
    void endElement() override { events << QStringLiteral("/"); }

    QStringList events;
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    static QCoreApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    Recorder recorder;
    if (!kv::PlainXmlScanner::scan(bytes, recorder))
        return 0;
    QStringList expected;
    QXmlStreamReader r(bytes);
    r.setNamespaceProcessing(false);
    int depth = 0;
    while (!r.atEnd()) {
        switch (r.readNext()) {
        case QXmlStreamReader::StartElement:
            expected << event(u'<', r.qualifiedName());
            for (const QXmlStreamAttribute &a : r.attributes())
                expected << event(u'@', a.qualifiedName(), a.value());
            ++depth;
            break;
        case QXmlStreamReader::EndElement:
            expected << QStringLiteral("/");
            --depth;
            break;
        case QXmlStreamReader::Characters:
            if (depth > 0)
                expected << event(r.isWhitespace() ? u' ' : u't', r.text());
            break;
        default:
            break;
        }
    }
    if (r.hasError() || expected != recorder.events)
        std::abort();
    return 0;
}

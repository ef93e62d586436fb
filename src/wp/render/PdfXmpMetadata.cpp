#include "wp/render/PdfXmpMetadata.h"

namespace kv::wp {

namespace {

QByteArray xmlText(const QString &text)
{
    return text.toHtmlEscaped().replace(QLatin1Char('\''), QLatin1String("&apos;")).toUtf8();
}

} // namespace

QByteArray PdfXmpMetadata::packet(const QString &title, const QString &creator, const QString &producer,
                                  const QByteArray &date, const QString &author)
{
    const QByteArray authors = author.isEmpty() ? QByteArray()
                                                : "      <dc:creator>\n"
                                                  "        <rdf:Seq>\n"
                                                  "          <rdf:li>" +
                                                      xmlText(author) +
                                                      "</rdf:li>\n"
                                                      "        </rdf:Seq>\n"
                                                      "      </dc:creator>\n";
    return "<?xpacket begin='' id='W5M0MpCehiHzreSzNTczkc9d'?>\n"
           "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\">\n"
           "  <rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">\n"
           "    <rdf:Description xmlns:dc=\"http://purl.org/dc/elements/1.1/\" rdf:about=\"\">\n"
           "      <dc:title>\n"
           "        <rdf:Alt>\n"
           "          <rdf:li xml:lang=\"x-default\">" +
           xmlText(title) +
           "</rdf:li>\n"
           "        </rdf:Alt>\n"
           "      </dc:title>\n" +
           authors +
           "    </rdf:Description>\n"
           "    <rdf:Description xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\" rdf:about=\"\" xmp:CreatorTool=\"" +
           xmlText(creator) + "\" xmp:CreateDate=\"" + date + "\" xmp:ModifyDate=\"" + date +
           "\"/>\n"
           "    <rdf:Description xmlns:pdf=\"http://ns.adobe.com/pdf/1.3/\" rdf:about=\"\" pdf:Producer=\"" +
           xmlText(producer) +
           "\"/>\n"
           "    <rdf:Description xmlns:pdfaid=\"http://www.aiim.org/pdfa/ns/id/\" rdf:about=\"\" pdfaid:part=\"1\" "
           "pdfaid:conformance=\"B\"/>\n"
           "  </rdf:RDF>\n"
           "</x:xmpmeta>\n"
           "<?xpacket end='w'?>";
}

} // namespace kv::wp

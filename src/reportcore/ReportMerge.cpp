#include "reportcore/ReportMerge.h"

#include "core/GradeDocument.h"
#include "reportcore/KVWPT.h"
#include "reportcore/ReportValues.h"
#include "wp/model/WpDocumentImport.h"
#include "wp/render/WpRichText.h"

#include <QHash>

namespace kv {

using namespace kv::wp;

namespace {

// Every merge and edit field in one pass, last field first so that a new text never moves a field still to
// come: a field with a value gets it, any other field the merge callback's filler (pupil reports only).
void fillFields(WpDocument &doc, const ReportValues &values)
{
    QHash<QString, QString> byName;
    for (const ReportValues::Field &f : values.fixedFields())
        byName.insert(f.name, PrepareMergeText(f.value));
    for (const ReportValues::Field &f : values.columnFields())
        byName.insert(f.name, PrepareMergeText(f.value));
    const bool fillers = values.hasPupil();
    const std::vector<WpFieldRef> fields = doc.fields(wpobjMergeField);
    for (size_t k = fields.size(); k-- > 0;) {
        const WpFieldRef &f = fields[k];
        if (!f.closed())
            continue;
        const QString &name = f.begin.object()->name;
        const auto value = byName.constFind(name);
        if (value != byName.cend()) {
            doc.setFieldText(f, *value);
        } else if (fillers) {
            if (const std::optional<QString> filler = values.emptyFieldFiller(name, doc.fieldText(f)))
                doc.setFieldText(f, *filler);
        }
    }
}

} // namespace

ReportMerge::ReportMerge(const GradeDocument &document) : m_doc(document), m_ownHeader(readOwnHeader(document)) {}

std::optional<WpDocument> ReportMerge::readOwnHeader(const GradeDocument &document)
{
    if (!document.EigenerZeugniskopf)
        return std::nullopt;
    WpRichText header;
    const QByteArray bytes = LoadFileAsWPTString(document.ZeugniskopfDatei);
    if (!bytes.isEmpty())
        header.loadFromBytes(bytes, QStringLiteral("WPTOOLS"));
    return header.document();
}

WpDocument ReportMerge::merge(int row, const WpDocument &form) const
{
    return merge(ReportValues(m_doc, row), form);
}

WpDocument ReportMerge::mergeWithoutPupil(const WpDocument &form) const
{
    return merge(ReportValues(m_doc), form);
}

WpDocument ReportMerge::merge(const ReportValues &values, const WpDocument &form) const
{
    WpDocument doc = form;
    fillFields(doc, values);
    for (const ReportValues::Field &mark : values.annotationMarks(m_trimBookmarks))
        doc.setBookmarkText(mark.name, mark.value);
    if (m_ownHeader) {
        std::vector<WpParagraph> paragraphs = WpDocumentImport::bodyFor(doc, *m_ownHeader);
        doc.ensureElement(WpElementKind::Header, WpElementRange::OnFirstPage).paragraphs = std::move(paragraphs);
    }
    return doc;
}

void ReportMerge::answerTextFields(WpRichText &report, const ReportValues &values, const QString &formFile)
{
    report.onTextObjectText = [&report, values, formFile](const WpTextObject &object) {
        return values.textObjectText(object, report, formFile).value_or(QString());
    };
    report.reformat();
}

WpDocument ReportMerge::mergeReport(const GradeDocument &document, int row, const WpDocument &form)
{
    return ReportMerge(document).merge(row, form);
}

} // namespace kv

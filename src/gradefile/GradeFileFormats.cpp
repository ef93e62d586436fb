#include "gradefile/GradeFileFormats.h"

#include "core/GradeDocument.h"
#include "gradefile/GridGradeFile.h"
#include "gradefile/XmlGradeFile.h"
#include "gradefile/ZipGradeFile.h"

#include <algorithm>

namespace kv {

namespace {

QList<GradeFileFormat> defaultFormats()
{
    GradeFileFormat zon;
    zon.extension = QLatin1String(GradeFileFormats::GridExtension);
    zon.saveFilterIndex = 3;
    zon.save = [](GradeDocument &doc, const QString &fileName, const GradeFileEnvironment &, QString *error) {
        return GridGradeFile::SaveGridFile(doc.table(), fileName, error);
    };

    GradeFileFormat xml;
    xml.extension = QLatin1String(GradeFileFormats::XmlExtension);
    xml.saveFilterIndex = 2;
    xml.open = [](GradeDocument &doc, const QString &fileName, const GradeFileEnvironment &env,
                  const GradeFileAnswers &answers) {
        return XmlGradeFile::OpenXmlGradeFile(doc, fileName, env, answers);
    };
    xml.save = [](GradeDocument &doc, const QString &fileName, const GradeFileEnvironment &env, QString *error) {
        return XmlGradeFile::SaveXmlGradeFile(doc, fileName, env, error);
    };

    GradeFileFormat zip;
    zip.extension = QLatin1String(GradeFileFormats::ZipExtension);
    zip.saveFilterIndex = 1;
    zip.open = [](GradeDocument &doc, const QString &fileName, const GradeFileEnvironment &env,
                  const GradeFileAnswers &answers) {
        return ZipGradeFile::OpenZipGradeFile(doc, fileName, env, answers);
    };
    zip.save = [](GradeDocument &doc, const QString &fileName, const GradeFileEnvironment &env, QString *error) {
        return ZipGradeFile::SaveZipGradeFile(doc, fileName, env, doc.GradeFilePassword, error);
    };
    zip.passwordProtected = true;
    return {zon, xml, zip};
}

} // namespace

QList<GradeFileFormat> &GradeFileFormats::table()
{
    static QList<GradeFileFormat> formats = defaultFormats();
    return formats;
}

const GradeFileFormat *GradeFileFormats::byExtension(const QString &extension)
{
    const QString ext = extension.toLower();
    for (const GradeFileFormat &f : table())
        if (f.extension == ext)
            return &f;
    return nullptr;
}

const GradeFileFormat *GradeFileFormats::byFileName(const QString &fileName)
{
    const QString ext = extensionOf(fileName);
    return ext.isEmpty() ? nullptr : byExtension(ext);
}

const GradeFileFormat *GradeFileFormats::byFilterIndex(int filterIndex)
{
    for (const GradeFileFormat &f : table())
        if (f.saveFilterIndex == filterIndex)
            return &f;
    return nullptr;
}

void GradeFileFormats::setFormat(const GradeFileFormat &format)
{
    for (GradeFileFormat &f : table()) {
        if (f.extension == format.extension) {
            f = format;
            return;
        }
    }
    table().append(format);
}

void GradeFileFormats::restoreDefaults()
{
    table() = defaultFormats();
}

namespace {

qsizetype extensionDot(const QString &fileName)
{
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    const qsizetype sep = std::max({fileName.lastIndexOf(QLatin1Char('\\')), fileName.lastIndexOf(QLatin1Char('/')),
                                    fileName.lastIndexOf(QLatin1Char(':'))});
    return dot > sep ? dot : -1;
}

} // namespace

QString GradeFileFormats::extensionOf(const QString &fileName)
{
    const qsizetype dot = extensionDot(fileName);
    return dot < 0 ? QString() : fileName.mid(dot).toLower();
}

QString GradeFileFormats::changeExtension(const QString &fileName, const QString &extension)
{
    const qsizetype dot = extensionDot(fileName);
    return (dot < 0 ? fileName : fileName.left(dot)) + extension;
}

QString GradeFileFormats::nameWithExtension(const QString &chosen, const QString &extension, const QString &proposal)
{
    // the proposal holds no "/" or "\" of its own; a ":" may be part of it
    const qsizetype start = chosen.size() - proposal.size();
    const bool isProposal =
        !proposal.isEmpty() && chosen.endsWith(proposal) &&
        (start == 0 || chosen.at(start - 1) == QLatin1Char('/') || chosen.at(start - 1) == QLatin1Char('\\'));
    return isProposal ? chosen + extension : changeExtension(chosen, extension);
}

} // namespace kv

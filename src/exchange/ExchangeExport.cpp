#include "exchange/ExchangeExport.h"

#include "base/AtomicFile.h"
#include "core/GradeDocument.h"
#include "gradefile/GradeFileFormats.h"
#include "gradefile/XmlGradeFile.h"
#include "platform/xml/XmlDocument.h"

#include <QFileInfo>

namespace kv::ExchangeExport {

QString withXmlExtension(const QString &fileName, const QString &proposal)
{
    // the same rule as the grade file's Save as: a name ending in "." has an empty extension, which is replaced too
    return GradeFileFormats::nameWithExtension(fileName, QLatin1String(GradeFileFormats::XmlExtension), proposal);
}

bool isOpenGradeFile(const QString &fileName, const QString &openFile)
{
    if (openFile.isEmpty() || fileName.isEmpty())
        return false;
    const QFileInfo target(fileName);
    const QFileInfo open(openFile);
    if (target.exists() && open.exists())
        return target.canonicalFilePath() == open.canonicalFilePath();
    return target.absoluteFilePath() == open.absoluteFilePath();
}

QString openGradeFileText(const QString &fileName)
{
    return QStringLiteral("Die Datei \"%1\" ist die geöffnete Notendatei und wird nicht durch die Weitergabedatei "
                          "ersetzt.\n\nBitte wählen Sie einen anderen Dateinamen.")
        .arg(QFileInfo(fileName).fileName());
}

bool write(const GradeDocument &doc, const GradeFileEnvironment &env, const QString &fileName,
           const QList<int> &pupilRows, QString *error)
{
    const XmlElement root = XmlGradeFile::BuildDocument(doc, env, &pupilRows);
    QString reason;
    if (!saveAtomically(fileName, XmlDocument::serialize(root), &reason)) {
        if (error)
            *error = reason;
        return false;
    }
    return true;
}

QString confirmationText(const QString &fileName)
{
    return QStringLiteral("Die Zeugnisdaten wurden in eine Notendatei im XML-Format gespeichert.<br><br><b>") +
           QFileInfo(fileName).fileName() +
           QStringLiteral("</b><br><br>Sie können diese Datei in  anderen Programm einlesen.<br><br>Im Programm KVX "
                          "Zensoria lassen sich hieraus über \"Austausch>Notendatei einlesen\" die Noten oder "
                          "Textbeurteilungen einzelner Fächer in die Zeugnisformulare einlesen.");
}

QString mailBody(const QString &fileName, const QString &lehrer, const QString &webAddress)
{
    const QString crlf = QStringLiteral("\r\n");
    return QStringLiteral("Hier kommt eine Notendatei mit Zeugnisnoten.") + crlf +
           QStringLiteral("In der Anlage zu dieser E-Mail befindet sich die Datei \"") +
           QFileInfo(fileName).fileName() + QStringLiteral("\"") + crlf +
           QStringLiteral("(erstellt mit KVX Zensoria light") +
           (webAddress.isEmpty() ? QString() : QLatin1Char(' ') + webAddress) + QStringLiteral(")") + crlf + crlf +
           QStringLiteral("Absender:  ") + lehrer;
}

} // namespace kv::ExchangeExport

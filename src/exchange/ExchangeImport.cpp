#include "exchange/ExchangeImport.h"

#include "base/FileAccess.h"
#include "core/GradeDocument.h"
#include "core/Kvdate.h"
#include "gradefile/XmlGradeFile.h"
#include "gradefile/ZipGradeFile.h"
#include "platform/xml/XmlDocument.h"

#include <QFileInfo>

namespace kv {

namespace {

// The birth date of a pupil element as the table holds it: "dd.mm.yyyy", empty for an empty or unset date, and a
// text that is no date kept as it is (so it matches the row an earlier import made of it).
QString birthDateText(const QString &element)
{
    if (element.isEmpty())
        return QString();
    const QDate d = XmlGradeFile::ParseXmlDate(element);
    if (isDateSet(d))
        return d.toString(QStringLiteral("dd.MM.yyyy"));
    return d.isValid() ? QString() : element;
}

ExchangePupilColumns pupilColumns(const XmlElement &z)
{
    ExchangePupilColumns p;
    const QString name = z.childText(u"Name");
    const QString vorname = z.childText(u"Vorname");
    QStringList personal;
    for (const char *part : {"Religion", "Staat", "Strasse", "PLZ", "Ort", "Telefon", "Fax", "EMail", "EB1", "EB2"}) {
        // a "#" inside a part would shift the parts after it
        personal << z.childText(QString::fromLatin1(part)).replace(QLatin1Char('#'), QLatin1Char(' '));
    }
    p.values = {z.childText(u"SNR"),
                z.childText(u"Schulform"),
                z.childText(u"Stufe"),
                z.childText(u"Klasse"),
                name,
                vorname,
                name + QStringLiteral(", ") + vorname,
                z.childText(u"Geschlecht"),
                birthDateText(z.childText(u"Geburtsdatum")),
                z.childText(u"Geburtsort"),
                z.childText(u"Zeugnisformular"),
                personal.join(QLatin1Char('#'))};
    return p;
}

const XmlElement *reports(const XmlElement &root)
{
    return root.child(u"Zeugnisse");
}

} // namespace

QString ExchangeImport::noUsableDataText(const QString &productName)
{
    return QStringLiteral("Die ausgewählte Notendatei enthält keine Daten, die sich einlesen lassen.<br><br>Entweder "
                          "wird das Format von der Importfunktion nicht unterstützt oder die Datei ist beschädigt. "
                          "<br><br>") +
           productName +
           QStringLiteral(" kann Notendateien im XML- oder ZONX-Format einlesen, die mit KVX Zensoria im Format "
                          "erzeugt wurden.");
}

QString ExchangeImport::passwordPrompt(const QString &fileName)
{
    return QStringLiteral("Bitte geben Sie das Kennwort zum Öffnen der Datei \"") + QFileInfo(fileName).fileName() +
           QStringLiteral("\" ein.");
}

ExchangeImport::Status ExchangeImport::open(const QString &fileName, const std::optional<QString> &password)
{
    m_root = XmlElement();
    m_error.clear();
    if (!QFileInfo(fileName).isFile())
        return Status::Missing;
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    if (suffix != QLatin1String("xml") && suffix != QLatin1String("zonx"))
        return Status::NotImportable;

    QByteArray bytes;
    if (!readWholeFile(fileName, XmlGradeFile::MaxFileSize, bytes, &m_error))
        return Status::Failed;
    if (suffix == QLatin1String("xml")) {
        if (!XmlDocument::parse(bytes, m_root, &m_error))
            return Status::Failed;
        return analyse();
    }
    switch (ZipGradeFile::ReadZipEntryFromBytes(m_root, bytes, QLatin1String(ZipGradeFile::EntryName), password,
                                                QLatin1String(ZipGradeFile::ArchiveComment), nullptr, &m_error)) {
    case ZipGradeFile::EntryResult::Ok:
        return analyse();
    case ZipGradeFile::EntryResult::PasswordNeeded:
        return Status::PasswordNeeded;
    case ZipGradeFile::EntryResult::WrongPassword:
    case ZipGradeFile::EntryResult::Refused:
        return Status::NotImportable;
    case ZipGradeFile::EntryResult::Failed:
        break;
    }
    return Status::Failed;
}

ExchangeImport::Status ExchangeImport::analyse()
{
    m_schuljahr = m_root.childText(u"Schuljahr");
    m_halbjahr = m_root.childText(u"Halbjahr").trimmed().toInt();
    m_lehrer = m_root.childText(u"Lehrer");
    m_fields.clear();
    m_fieldHasValue.clear();
    m_pupilLines.clear();
    if (m_root.childText(u"PGC") != QLatin1String(XmlGradeFile::ProgramGroupCode))
        return Status::NoUsableData;
    if (const XmlElement *zs = reports(m_root)) {
        for (const XmlElement &z : zs->children()) {
            if (!z.nameIs(u"Zeugnis"))
                continue;
            const QDate birth = XmlGradeFile::ParseXmlDate(z.childText(u"Geburtsdatum"));
            m_pupilLines << z.childText(u"Name") + QStringLiteral(", ") + z.childText(u"Vorname") +
                                QStringLiteral(" [") +
                                (isDateSet(birth) ? birth.toString(QStringLiteral("dd.MM.yyyy")) : QString()) +
                                QStringLiteral("]");
            const XmlElement *subjects = z.child(u"Faecher");
            if (!subjects)
                continue;
            for (const XmlElement &f : subjects->children()) {
                if (!f.nameIs(u"Fach"))
                    continue;
                const QString key = f.attribute(u"F");
                int i = m_fields.indexOf(key, 0);
                if (i < 0) {
                    for (int k = 0; k < m_fields.size() && i < 0; ++k) {
                        if (m_fields.at(k).compare(key, Qt::CaseInsensitive) == 0)
                            i = -2; // listed in another case: that item is not ticked by this key
                    }
                    if (i == -1) {
                        m_fields << key;
                        m_fieldHasValue << false;
                        i = int(m_fields.size()) - 1;
                    }
                }
                if (i >= 0 && !f.text().isEmpty())
                    m_fieldHasValue[i] = true;
            }
        }
    }
    if (m_halbjahr != 1 && m_halbjahr != 2)
        return Status::WrongHalfYear;
    return Status::Ok;
}

QString ExchangeImport::fieldName(const QString &key) const
{
    const XmlElement *columns = m_root.child(u"Z-Tabelle");
    if (!columns)
        return QString();
    for (const XmlElement &e : columns->children()) {
        if (e.nameIs(u"S") && e.attribute(u"F") == key) {
            const QString description = e.text().simplified();
            return description.isEmpty() ? e.attribute(u"KZ").simplified() : description;
        }
    }
    return QString();
}

QString ExchangeImport::halfYearLine() const
{
    return QString::number(m_halbjahr) + QStringLiteral(". Halbjahr ") + m_schuljahr + QStringLiteral("  ") + m_lehrer;
}

QString ExchangeImport::contentLine() const
{
    return QStringLiteral("Inhalt: ") + QString::number(pupilCount()) + QStringLiteral(" Schüler");
}

namespace {

// The subject column of a field key. A field without a key names no column: looked up by key it would hit the
// pupil columns, which carry none, so it is skipped and never lands in another subject's column.
int subjectColumn(const GradeDocument &doc, const QString &key)
{
    return key.isEmpty() ? -1 : doc.FindSubjectColumnByKey(key);
}

} // namespace

ExchangeSummary ExchangeImport::merge(GradeDocument &doc, const QStringList &tickedFields,
                                      const ExchangeOptions &options, const std::function<void(int)> &progress) const
{
    ExchangeSummary summary;
    if (doc.table().rowCount() < FirstPupilRow || doc.table().colCount() < PupilColumnCount)
        return summary;
    if (options.addFields) {
        const XmlElement *columns = m_root.child(u"Z-Tabelle");
        for (const QString &key : tickedFields) {
            if (key.isEmpty() || subjectColumn(doc, key) >= 0)
                continue;
            const XmlElement *s = nullptr;
            if (columns) {
                for (const XmlElement &e : columns->children()) {
                    if (e.nameIs(u"S") && e.attribute(u"F") == key) {
                        s = &e;
                        break;
                    }
                }
            }
            ExchangeMerge::appendColumn(doc, s ? s->attribute(u"KZ") : QString(), key,
                                        s ? s->attribute(u"A") : QString(), s ? s->text() : QString());
            ++summary.columnsAdded;
        }
    }
    int done = 0;
    if (const XmlElement *zs = reports(m_root)) {
        for (const XmlElement &z : zs->children()) {
            if (!z.nameIs(u"Zeugnis"))
                continue;
            const int row = ExchangeMerge::findOrAddPupil(doc, pupilColumns(z), options, summary);
            if (row >= FirstPupilRow) {
                const XmlElement *subjects = z.child(u"Faecher");
                for (const QString &key : tickedFields) {
                    const XmlElement *fach = nullptr;
                    if (subjects) {
                        for (const XmlElement &f : subjects->children()) {
                            if (f.nameIs(u"Fach") && f.attribute(u"F") == key) {
                                fach = &f;
                                break;
                            }
                        }
                    }
                    const int col = subjectColumn(doc, key);
                    // A pupil whose report does not carry the field keeps the cell as it is.
                    if (col < 0 || !fach)
                        continue;
                    bool numeric = false;
                    int mark = fach->attribute(u"AM").toInt(&numeric);
                    if (!numeric)
                        mark = -1;
                    ExchangeMerge::mergeCell(doc, col, row, fach->text(), mark, doc.FieldKind(col) == 4, options,
                                             summary);
                }
            }
            if (progress)
                progress(++done);
        }
    }
    doc.setModified(true);
    return summary;
}

} // namespace kv

#include "exchange/PupilDbfExport.h"

#include "base/AtomicFile.h"
#include "core/GradeDocument.h"
#include "core/KVText.h"
#include "platform/dbf/DbfWriter.h"

#include <algorithm>

namespace kv::PupilDbfExport {

QByteArray tableBytes(const GradeDocument &doc, const QDate &lastUpdate, QStringList *changed)
{
    DbfWriter writer({{QStringLiteral("SNR"), 'C', 6, 0},
                      {QStringLiteral("Name"), 'C', 40, 0},
                      {QStringLiteral("Vorname"), 'C', 40, 0},
                      {QStringLiteral("Geschlecht"), 'C', 1, 0},
                      {QStringLiteral("Gebdatum"), 'D', 8, 0},
                      {QStringLiteral("Gebort"), 'C', 40, 0},
                      {QStringLiteral("Schulform"), 'C', 6, 0},
                      {QStringLiteral("Stufe"), 'N', 9, 0},
                      {QStringLiteral("Klasse"), 'C', 8, 0}},
                     0x10, CodePage::Cp850);
    const GradeTable &t = doc.table();
    for (int row = FirstPupilRow; row < t.rowCount(); ++row) {
        const QString birthText = t.text(spGeburtstag, row).trimmed();
        const QDate birth = ParseDate(birthText);
        const bool hasBirth = isDateSet(birth) && dateToSerial(birth) > 10;
        // A birth date kept as the text it was typed ("31.02.2010") cannot go into the date field: the pupil is
        // named. No date at all (empty, the dialog's empty mask, the old files' unset date) is no change.
        const bool noDate = IsBlankDate(birthText) || (birth.isValid() && !isDateSet(birth));
        bool ok = false;
        const int stufe = t.text(spStufe, row).trimmed().toInt(&ok);
        QStringList fields = writer.addRecord(
            {t.text(spSNR, row), t.text(spName, row), t.text(spVorname, row), t.text(spGeschlecht, row),
             hasBirth ? DbfWriter::dateValue(birth) : QString(), t.text(spGeburtsort, row), t.text(spSchulform, row),
             QString::number(ok ? stufe : 0), t.text(spKlasse, row)});
        if (!hasBirth && !noDate) {
            // in the order of the table's fields: after SNR, Name, Vorname and Geschlecht
            const QStringList before{QStringLiteral("SNR"), QStringLiteral("Name"), QStringLiteral("Vorname"),
                                     QStringLiteral("Geschlecht")};
            const auto at =
                std::find_if(fields.begin(), fields.end(), [&](const QString &f) { return !before.contains(f); });
            fields.insert(at - fields.begin(), QStringLiteral("Gebdatum"));
        }
        if (changed && !fields.isEmpty())
            changed->append(t.text(spName, row) + QStringLiteral(", ") + t.text(spVorname, row) + QStringLiteral(" (") +
                            fields.join(QStringLiteral(", ")) + QLatin1Char(')'));
    }
    return writer.bytes(lastUpdate);
}

bool write(const GradeDocument &doc, const QString &fileName, QString *reason, QStringList *changed)
{
    QStringList lines;
    const bool ok = saveAtomically(fileName, tableBytes(doc, QDate(), &lines), reason);
    if (changed)
        *changed = ok ? lines : QStringList();
    return ok;
}

} // namespace kv::PupilDbfExport

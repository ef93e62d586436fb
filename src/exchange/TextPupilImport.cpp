#include "exchange/TextPupilImport.h"

#include "base/KVCodec.h"
#include "core/GradeDocument.h"
#include "core/KVText.h"
#include "core/kvSchule.h"

#include <QRegularExpression>

namespace kv::TextPupilImport {

bool readLine(const QString &rawLine, PupilMasterData &pupil, PupilMasterData *known)
{
    pupil = PupilMasterData();
    QString line = rawLine;
    line.replace(QLatin1Char('\t'), QLatin1Char(';'));
    line.remove(QLatin1Char('"'));
    const QStringList f = line.split(QLatin1Char(';'));
    const auto field = [&](int n) { return f.value(n - 1); };
    const QString first = field(1);
    // a name of blanks alone is no name (the row would hold a pupil without one); a header keeps its meaning
    // with blanks around its first title
    const QString upper = asciiUpper(trimControl(first));
    if (upper.isEmpty() || upper == QLatin1String("NACHNAME") || upper == QLatin1String("NAME"))
        return false;
    pupil.name = first;
    pupil.vorname = field(2);
    pupil.geschlecht = asciiUpper(field(3)) == QLatin1String("M") ? QStringLiteral("M") : QStringLiteral("W");
    // a database's text export writes a date field with its time of day ("05.10.1997 00:00:00"): the date counts
    static const QRegularExpression withTime(QStringLiteral("^(\\S+)\\s+\\d{1,2}:\\d{2}(:\\d{2})?$"));
    QString birth = field(4).trimmed();
    if (const QRegularExpressionMatch m = withTime.match(birth); m.hasMatch())
        birth = m.captured(1);
    pupil.setBirthDate(ParseDate(birth));
    // fields the line does not reach leave their cells as they are
    if (f.size() >= 5)
        pupil.geburtsort = field(5);
    if (f.size() >= 8)
        pupil.schulform = field(8);
    pupil.klasse = field(10);
    bool ok = false;
    int stufe = field(9).trimmed().toInt(&ok);
    if (!ok || stufe < 1)
        stufe = ClassLevel(pupil.klasse.trimmed());
    pupil.stufe = IntOrText(stufe, QString());
    if (known) {
        // A pupil already there keeps what the line leaves out or empty: a list imported again without genders
        // does not turn the boys the teacher has set into girls, nor does it wipe birthplace or school type.
        *known = pupil;
        if (trimControl(field(3)).isEmpty())
            known->geschlecht.reset();
        if (trimControl(field(5)).isEmpty())
            known->geburtsort.reset();
        if (trimControl(field(8)).isEmpty())
            known->schulform.reset();
        if (stufe < 1)
            known->stufe.reset();
    }
    return true;
}

PupilImportResult run(GradeDocument &doc, const QByteArray &bytes, qint64 maxBytes)
{
    PupilImportResult result;
    doc.setModified();
    if (bytes.size() > maxBytes) {
        result.error = QStringLiteral("Die Textdatei ist zu groß (mehr als %1 MB).").arg(maxBytes >> 20);
        return result;
    }
    static const QRegularExpression lineEnd(QStringLiteral("\r\n|\n|\r"));
    const QStringList lines = decodeImportedText(bytes).split(lineEnd);
    PupilMasterData pupil, known;
    for (const QString &line : lines) {
        if (!readLine(line, pupil, &known))
            continue;
        const QString who = pupil.vorname + QLatin1Char(' ') + pupil.name;
        result.log.append(who + QLatin1Char(':'));
        const PupilPlacement::Placed p = PupilPlacement::importPupil(doc, known, false, &pupil);
        if (p.isNew) {
            ++result.inserted;
            result.log.append(who + QStringLiteral("  (Neu eingefügt)"));
        } else {
            ++result.found;
            result.log.append(who + QStringLiteral("  (Daten aktualisiert)"));
        }
    }
    return result;
}

QString summary(const PupilImportResult &result)
{
    return QStringLiteral("Datenübernahme aus Textdatei abgeschlossen.\n\nSchüler neu eingefügt: %1\n"
                          "Schüler aktualisiert: %2")
        .arg(result.inserted)
        .arg(result.found);
}

} // namespace kv::TextPupilImport

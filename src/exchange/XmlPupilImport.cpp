#include "exchange/XmlPupilImport.h"

#include "core/GradeDocument.h"
#include "core/KVText.h"
#include "core/kvSchule.h"
#include "gradefile/XmlGradeFile.h"
#include "platform/xml/XmlDocument.h"
#include "platform/xml/XmlElement.h"

namespace kv::XmlPupilImport {

namespace {

const QString kAll = QStringLiteral("<alle>");

// Child elements are matched by their exact name, as the files write them.
const XmlElement *child(const XmlElement *e, const char *name)
{
    if (!e)
        return nullptr;
    for (const XmlElement &c : e->children()) {
        if (c.name() == QLatin1String(name))
            return &c;
    }
    return nullptr;
}

QString text(const XmlElement *e, const char *name)
{
    const XmlElement *c = child(e, name);
    return c ? c->text() : QString();
}

std::optional<QString> carried(const XmlElement *e, const char *name)
{
    if (const XmlElement *c = child(e, name))
        return c->text();
    return std::nullopt;
}

int integer(const QString &text)
{
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    return ok ? v : 0;
}

bool passes(const QString &klasse, const QString &classFilter)
{
    return classFilter == kAll || klasse == classFilter;
}

int place(GradeDocument &doc, const PupilMasterData &pupil, PupilImportResult &result,
          const PupilMasterData *asNew = nullptr)
{
    const QString who = pupil.vorname + QLatin1Char(' ') + pupil.name;
    const PupilPlacement::Placed p = PupilPlacement::importPupil(doc, pupil, false, asNew);
    if (p.isNew) {
        ++result.inserted;
        result.log.append(who + QStringLiteral("  (Neu eingefügt)"));
    } else {
        ++result.found;
        result.log.append(who + QStringLiteral("  (Daten aktualisiert)"));
    }
    return p.row;
}

} // namespace

Kind parse(const QByteArray &bytes, XmlElement &root, qint64 maxBytes)
{
    root = XmlElement();
    if (bytes.size() > maxBytes || !XmlDocument::parse(bytes, root))
        return Kind::Unsupported;
    if (root.name() == QLatin1String("danis"))
        return Kind::Danis;
    if (root.name() == QLatin1String("Zeugnisdaten"))
        return Kind::GradeFile;
    if (root.name() == QLatin1String("KVX-Schule"))
        return Kind::School;
    return Kind::Unsupported;
}

QString shortSchoolYear(const QString &schuljahr)
{
    return schuljahr.mid(2, 2) + QLatin1Char('/') + schuljahr.mid(7, 2);
}

PupilImportResult runSchool(GradeDocument &doc, const XmlElement &root, const QString &classFilter)
{
    PupilImportResult result;
    using P = PupilMasterData;
    if (const XmlElement *list = child(&root, "Schueler")) {
        for (const XmlElement &e : list->children()) {
            P p;
            if (e.hasAttribute(u"SNR"))
                p.snr = e.attribute(u"SNR");
            else
                p.snr = carried(&e, "SNR");
            p.name = text(&e, "Name");
            p.vorname = text(&e, "Vorname");
            p.setBirthDate(XmlGradeFile::ParseXmlDate(text(&e, "Geburtsdatum")));
            p.geschlecht = carried(&e, "Geschlecht");
            // an empty element names no gender: a pupil already there keeps his
            if (p.geschlecht && trimControl(*p.geschlecht).isEmpty())
                p.geschlecht.reset();
            p.geburtsort = carried(&e, "Geburtsort");
            p.schulform = carried(&e, "Schulform");
            p.klasse = text(&e, "Klasse");
            if (child(&e, "Stufe"))
                p.stufe = IntOrText(integer(text(&e, "Stufe")), QString());
            p.personal[P::Strasse] = carried(&e, "Strasse");
            p.personal[P::PLZ] = carried(&e, "PLZ");
            p.personal[P::Ort] = carried(&e, "Ort");
            p.personal[P::Telefon] = carried(&e, "Telefon");
            p.personal[P::Fax] = carried(&e, "Fax");
            p.personal[P::EMail] = carried(&e, "EMail");
            if (child(&e, "EB1Vorname") || child(&e, "EB1Name"))
                p.personal[P::EB1] = P::guardian(text(&e, "EB1Vorname"), text(&e, "EB1Name"));
            if (child(&e, "EB2Vorname") || child(&e, "EB2Name"))
                p.personal[P::EB2] = P::guardian(text(&e, "EB2Vorname"), text(&e, "EB2Name"));
            if (trimControl(p.name).isEmpty() || !passes(p.klasse, classFilter))
                continue;
            place(doc, p, result);
        }
    }
    doc.setModified();
    return result;
}

PupilImportResult runDanis(GradeDocument &doc, const XmlElement &root, const QString &classFilter,
                           const QString &schoolYear)
{
    PupilImportResult result;
    using P = PupilMasterData;
    const QString shortYear = shortSchoolYear(schoolYear);
    for (const XmlElement &record : root.children()) {
        P p;
        const XmlElement *person = child(&record, "person");
        p.name = text(person, "nachname");
        p.vorname = text(person, "rufname");
        p.geschlecht = GenderCode(text(person, "geschlecht"));
        p.setBirthDate(XmlGradeFile::ParseXmlDate(text(person, "geburtsdatum")));
        const XmlElement *address = child(child(person, "adressen"), "adresse");
        QString telefon, email, fax;
        if (const XmlElement *contacts = child(person, "kontakte")) {
            for (const XmlElement &c : contacts->children()) {
                const QString kind = c.attribute(u"typ");
                const QString value = text(&c, "text");
                if (kind == QLatin1String("kaTelefon"))
                    telefon = ComposeText(telefon, value, QStringLiteral(", "), QString());
                else if (kind == QLatin1String("kaEMail"))
                    email = ComposeText(email, value, QStringLiteral(", "), QString());
                else if (kind == QLatin1String("kaFax"))
                    fax = ComposeText(fax, value, QStringLiteral(", "), QString());
            }
        }
        QString eb1 = P::guardian(QString(), QString());
        QString eb2 = eb1;
        if (const XmlElement *guardians = child(&record, "verantwortliche")) {
            for (const XmlElement &g : guardians->children()) {
                const XmlElement *gp = child(&g, "person");
                const QString part = P::guardian(text(gp, "rufname"), text(gp, "nachname"));
                (text(gp, "geschlecht") == QLatin1String("gMaennlich") ? eb1 : eb2) = part;
            }
        }
        p.geburtsort = text(&record, "geburtsort");
        p.personal[P::Religion] = ReligionCodeEx(text(&record, "konfession"));
        p.personal[P::Staat] = NationalityCode(text(&record, "staatsangehoerigkeit"));
        p.personal[P::Strasse] = text(address, "strasse");
        p.personal[P::PLZ] = text(child(address, "ort"), "plz");
        p.personal[P::Ort] = text(child(address, "ort"), "name");
        p.personal[P::Telefon] = telefon;
        p.personal[P::Fax] = fax;
        p.personal[P::EMail] = email;
        p.personal[P::EB1] = eb1;
        p.personal[P::EB2] = eb2;

        QStringList wpf, wf, ag;
        bool yearFound = false;
        bool typeCarried = false; // a matching year entry names a school type
        bool levelCarried = false;
        if (const XmlElement *years = child(&record, "jahrgangsdatenliste")) {
            for (const XmlElement &y : years->children()) {
                const QString year = text(&y, "schulgliederungsbezeichnung");
                if (year != shortYear && year != schoolYear)
                    continue;
                yearFound = true;
                typeCarried = typeCarried || child(&y, "schulform");
                levelCarried = levelCarried || child(&y, "jahrgangsstufe");
                p.schulform = SchoolTypeCode(text(&y, "schulform"));
                p.stufe = IntOrText(integer(text(&y, "jahrgangsstufe")), QString());
                p.klasse = text(&y, "gruppenbezeichnung");
                if (const XmlElement *bookings = child(&y, "belegungen")) {
                    for (const XmlElement &b : bookings->children()) {
                        const QString kind = text(&b, "belegungsart");
                        const QString subject = text(&b, "fach");
                        if (kind == QLatin1String("baWahlpflicht"))
                            wpf.append(subject);
                        else if (kind == QLatin1String("baWahlfrei"))
                            wf.append(subject);
                        else if (kind == QLatin1String("baAG"))
                            ag.append(subject);
                    }
                }
            }
        }
        if (trimControl(p.name).isEmpty() || !passes(p.klasse, classFilter))
            continue;
        // A new pupil gets every value as read; a pupil already there keeps what the record does not carry.
        P known = p;
        if (trimControl(text(person, "geschlecht")).isEmpty()) // "W" for a new pupil, nothing for one found again
            known.geschlecht.reset();
        if (!child(&record, "geburtsort"))
            known.geburtsort.reset();
        if (!typeCarried)
            known.schulform.reset();
        if (!levelCarried)
            known.stufe.reset();
        if (!child(&record, "konfession"))
            known.personal[P::Religion].reset();
        if (!child(&record, "staatsangehoerigkeit"))
            known.personal[P::Staat].reset();
        if (!address) {
            known.personal[P::Strasse].reset();
            known.personal[P::PLZ].reset();
            known.personal[P::Ort].reset();
        }
        if (!child(person, "kontakte")) {
            known.personal[P::Telefon].reset();
            known.personal[P::Fax].reset();
            known.personal[P::EMail].reset();
        }
        if (!child(&record, "verantwortliche")) {
            known.personal[P::EB1].reset();
            known.personal[P::EB2].reset();
        }
        const int row = place(doc, known, result, &p);
        if (!yearFound) // no entry for the school year: the pupil's electives stay as they are
            continue;
        const auto setByKey = [&](const QString &key, const QString &value) {
            // subject columns only: a key that names a pupil column is skipped
            const int col = doc.FindSubjectColumnByKey(key);
            if (col >= 0)
                doc.SetCell(col, row, value);
        };
        for (int i = 0; i < 4; ++i) {
            setByKey(QStringLiteral("Fach_WPF%1").arg(i + 1), wpf.value(i));
            setByKey(QStringLiteral("Fach_WF%1").arg(i + 1), wf.value(i));
        }
        setByKey(QStringLiteral("Text_AG"), ag.join(QStringLiteral(", ")));
    }
    doc.setModified();
    return result;
}

QString summary(const PupilImportResult &result)
{
    return QStringLiteral("Datenübernahme aus XML-Datei abgeschlossen.\n\nSchüler neu eingefügt: %1\n"
                          "Schüler aktualisiert: %2")
        .arg(result.inserted)
        .arg(result.found);
}

} // namespace kv::XmlPupilImport

#include "gradefile/XmlGradeFile.h"

#include "base/AtomicFile.h"
#include "base/FileAccess.h"
#include "core/CellValue.h"
#include "core/FormerFormNames.h"
#include "core/GradeDocument.h"
#include "core/KVFile.h"
#include "core/KVText.h"
#include "gradefile/PlainXmlScanner.h"
#include "platform/xml/XmlDocument.h"
#include "platform/xml/XmlErrorText.h"
#include "platform/xml/XmlStreamOut.h"
#include "platform/xml/XmlTreeOut.h"

#include <QDir>
#include <QHash>
#include <QSet>
#include <QXmlStreamReader>

#include <array>
#include <iterator>

namespace kv {

namespace {

const QString kPersonalParts[] = {QStringLiteral("Strasse"), QStringLiteral("PLZ"), QStringLiteral("Ort"),
                                  QStringLiteral("Telefon"), QStringLiteral("Fax"), QStringLiteral("EMail"),
                                  QStringLiteral("EB1"),     QStringLiteral("EB2")};

// The personal data's fields in stored order: religion, nationality, then the parts above.
const QString kPersonalFields[] = {
    QStringLiteral("Religion"), QStringLiteral("Staat"), kPersonalParts[0], kPersonalParts[1], kPersonalParts[2],
    kPersonalParts[3],          kPersonalParts[4],       kPersonalParts[5], kPersonalParts[6], kPersonalParts[7]};

int intOr(const QString &text, int fallback)
{
    int v = 0;
    return readCellInt(text, &v) ? v : fallback;
}

// Kind, label and width of a column built from a key alone.
struct BuiltColumn
{
    int kind;
    QString label;
    int width;
};

BuiltColumn columnForKey(const QString &key, const GradeDocument &doc)
{
    const QString second = GetField(key, QLatin1Char('_'), 2);
    if (key.contains(QLatin1String("Note_")))
        return {faZensurPF, second, doc.DefaultWidthNote};
    if (key.contains(QLatin1String("Text_")))
        return {faTextfeld, QStringLiteral("T-") + second, doc.DefaultWidthText};
    if (key.contains(QLatin1String("Fach_")))
        return {faFachname, QStringLiteral("F-") + second, doc.DefaultWidthFach};
    if (key.contains(QLatin1String("Kurs_")))
        return {faKurs, QStringLiteral("K-") + second, doc.DefaultWidthNote};
    // Absence keys keep their kinds; every other key becomes a data field.
    static const QHash<QString, int> absence = {
        {QStringLiteral("FTG"), faFehltage},      {QStringLiteral("FTGUE"), faFehltageUE},
        {QStringLiteral("FST"), faFehlstunden},   {QStringLiteral("FSTUE"), faFehlstundenUE},
        {QStringLiteral("VSP"), faVerspaetungen}, {QStringLiteral("VSPUE"), faVerspaetungenUE}};
    return {absence.value(key, faDatenfeld), second, doc.DefaultWidthNote};
}

// The pupil elements read into columns 0 to 11, in this order.
enum PupilField {
    pfSNR,
    pfName,
    pfVorname,
    pfGeschlecht,
    pfGeburtsdatum,
    pfGeburtsort,
    pfSchulform,
    pfStufe,
    pfKlasse,
    pfZeugnisformular,
    pfReligion, // the ten personal-data fields follow in file order
    PupilFieldCount = pfReligion + 10
};

const QString &pupilFieldName(int field)
{
    static const QString names[PupilFieldCount] = {QStringLiteral("SNR"),
                                                   QStringLiteral("Name"),
                                                   QStringLiteral("Vorname"),
                                                   QStringLiteral("Geschlecht"),
                                                   QStringLiteral("Geburtsdatum"),
                                                   QStringLiteral("Geburtsort"),
                                                   QStringLiteral("Schulform"),
                                                   QStringLiteral("Stufe"),
                                                   QStringLiteral("Klasse"),
                                                   QStringLiteral("Zeugnisformular"),
                                                   kPersonalFields[0],
                                                   kPersonalFields[1],
                                                   kPersonalParts[0],
                                                   kPersonalParts[1],
                                                   kPersonalParts[2],
                                                   kPersonalParts[3],
                                                   kPersonalParts[4],
                                                   kPersonalParts[5],
                                                   kPersonalParts[6],
                                                   kPersonalParts[7]};
    return names[field];
}

// Column 8 as the "Geburtsdatum" element: a date as a date value, a birth date the program cannot read as the
// text it is (never dropped), an empty field (also the empty date mask) as nothing.
QString birthDateElement(const QString &cell)
{
    const QDate birth = ParseDate(cell);
    if (dateToSerial(birth) > 10)
        return XmlGradeFile::XmlDateText(birth);
    const QString text = cell.trimmed();
    if (birth.isValid() || QString(text).remove(QLatin1Char('.')).trimmed().isEmpty())
        return QString();
    return text;
}

// The level is a year number, written and read as a decimal integer ("05" gives 5, an empty level 0). A level that
// is no number ("Q1", "EF" of the upper school, typed into the pupil dialog) is written and read as the text it is:
// turned into 0 it would be gone after saving, and reports print it.
QString levelText(const QString &text)
{
    int level = 0;
    if (readCellInt(text.trimmed(), &level))
        return QString::number(level);
    return text.trimmed().isEmpty() ? QStringLiteral("0") : text;
}

// Columns 0 to 11 of a new pupil row from the texts of the pupil's elements.
void fillPupilColumns(GradeTable &t, int r, const QString *v)
{
    t.setText(spSNR, r, v[pfSNR]);
    t.setText(spName, r, v[pfName]);
    t.setText(spVorname, r, v[pfVorname]);
    t.setText(spSchueler, r, v[pfName] + QStringLiteral(", ") + v[pfVorname]);
    t.setText(spGeschlecht, r, v[pfGeschlecht]);
    if (!v[pfGeburtsdatum].isEmpty()) {
        const QDate d = XmlGradeFile::ParseXmlDate(v[pfGeburtsdatum]);
        if (isDateSet(d))
            t.setText(spGeburtstag, r, d.toString(QStringLiteral("dd.MM.yyyy")));
        else if (!d.isValid()) // a text that is no date is kept as it is
            t.setText(spGeburtstag, r, v[pfGeburtsdatum]);
    }
    t.setText(spGeburtsort, r, v[pfGeburtsort]);
    t.setText(spSchulform, r, v[pfSchulform]);
    t.setText(spStufe, r, levelText(v[pfStufe]));
    t.setText(spKlasse, r, v[pfKlasse]);
    t.setText(spZ1, r, v[pfZeugnisformular]);
    // All ten fields come back, religion and nationality too (reports print them); a "#" inside a field would
    // shift the fields after it.
    qsizetype size = 0;
    for (int i = pfReligion; i < PupilFieldCount; ++i)
        size += 1 + v[i].size();
    QString personal;
    personal.reserve(size);
    for (int i = pfReligion; i < PupilFieldCount; ++i) {
        if (i > pfReligion)
            personal += QLatin1Char('#');
        if (v[i].contains(QLatin1Char('#')))
            personal += QString(v[i]).replace(QLatin1Char('#'), QLatin1Char(' '));
        else
            personal += v[i];
    }
    t.setText(spPersonaldaten, r, personal);
}

// The root values read into the report header data, in reading order.
const QString kRootFields[] = {QStringLiteral("Programm"),
                               QStringLiteral("PGC"),
                               QStringLiteral("Schuljahr"),
                               QStringLiteral("Halbjahr"),
                               QStringLiteral("Lehrer"),
                               QStringLiteral("Schule"),
                               QStringLiteral("Ausstellungsdatum"),
                               QStringLiteral("Ausstellungsort"),
                               QStringLiteral("Elternsprechtag"),
                               QStringLiteral("Konferenzdatum"),
                               QStringLiteral("Unterrichtsbeginn"),
                               QStringLiteral("UnterschriftSL"),
                               QStringLiteral("UnterschriftKL"),
                               QStringLiteral("Zeugnisformular")};
constexpr int RootFieldCount = int(std::size(kRootFields));

bool isBlankText(const QString &s)
{
    for (QChar c : s) {
        if (!c.isSpace())
            return false;
    }
    return true;
}

// A whole file read in one pass without an element tree: the same elements, texts and rules as the tree
// (first element of a name counts, names in any case, layout whitespace dropped), cells kept as their texts.
struct StreamedFile
{
    struct Subject
    {
        int key; // index into keys
        int mark;
        QString text;
    };
    struct Pupil
    {
        QString fields[PupilFieldCount];
        std::vector<Subject> subjects;
    };
    struct Column
    {
        QString key, label, kind, description, width;
    };
    QString root[RootFieldCount];
    std::vector<Pupil> pupils;
    std::vector<Column> columns;
    QStringList keys;
    bool anyColumnTable = false;
};

bool sameName(QStringView a, QStringView b)
{
    return a.size() == b.size() && a.compare(b, Qt::CaseInsensitive) == 0;
}

// The first attribute of that name regardless of case; a null view when there is none.
QStringView attributeOf(const QXmlStreamAttributes &attributes, QStringView name)
{
    for (const QXmlStreamAttribute &a : attributes) {
        if (sameName(a.qualifiedName(), name))
            return a.value();
    }
    return QStringView();
}

// The text as a string; one of ASCII's characters alone (a grade, a mark) shares one string per character, which
// saves a school of 2,000 pupils a hundred thousand allocations.
QString sharedText(QStringView text)
{
    if (text.size() == 1 && text.front().unicode() < 128) {
        static const auto single = [] {
            std::array<QString, 128> strings;
            for (int c = 0; c < 128; ++c)
                strings[size_t(c)] = QString(QChar(c));
            return strings;
        }();
        return single[text.front().unicode()];
    }
    return text.toString();
}

// Turns the events of either reader (the quick scanner or QXmlStreamReader) into a StreamedFile, so that both read
// a file by the same rules.
class StreamBuilder : public PlainXmlScanner::Handler
{
public:
    explicit StreamBuilder(StreamedFile &out) : m_out(out) { m_stack.reserve(16); }

    const QString &error() const { return m_error; }
    bool haveRoot() const { return m_haveRoot; }

    bool fail(const QString &why)
    {
        m_error = why;
        return false;
    }

    // attribute(name) gives the element's first attribute of that name regardless of case, or a null view.
    template <class Lookup> bool start(QStringView name, const Lookup &attribute);

    bool startElement(QStringView name, const PlainXmlScanner &scanner) override
    {
        return start(name, [&scanner](QStringView n) { return scanner.attribute(n); });
    }

    bool wantsText() const override
    {
        if (m_stack.empty())
            return false;
        const Role role = m_stack.back().role;
        return role == RootField || role == ReportField || role == Subject || role == Column;
    }

    void characters(QStringView text, bool whitespace) override
    {
        if (!wantsText())
            return; // a text nobody reads
        Frame &f = m_stack.back();
        if (f.hasChildren && whitespace)
            return; // layout between child elements
        if (f.text.isEmpty())
            f.text = sharedText(text);
        else
            f.text += text;
    }

    void endElement() override;

private:
    enum Role { Ignore, Root, RootField, Reports, Report, ReportField, Subjects, Subject, Columns, Column };
    struct Frame
    {
        Role role = Ignore;
        int field = -1; // RootField / ReportField index
        bool hasChildren = false;
        bool seenReports = false, seenColumns = false, seenSubjects = false; // first of a name counts
        quint32 seenFields = 0;
        QString text;
    };

    StreamedFile &m_out;
    const XmlDocument::Limits m_limits;
    std::vector<Frame> m_stack;
    qint64 m_elements = 0;
    bool m_haveRoot = false;
    quint32 m_rootSeen = 0;
    QHash<QString, int> m_keyIndex;
    std::vector<int> m_keyAtPosition; // the keys repeat in the same order for every pupil
    int m_subjectPosition = 0;
    QString m_error;
};

template <class Lookup> bool StreamBuilder::start(QStringView name, const Lookup &attribute)
{
    if (++m_elements > m_limits.maxElements)
        return fail(QStringLiteral("Die XML-Datei enthält zu viele Elemente."));
    if (int(m_stack.size()) >= m_limits.maxDepth)
        return fail(QStringLiteral("Die XML-Datei ist zu tief verschachtelt."));
    if (m_stack.empty()) {
        if (m_haveRoot)
            return fail(QStringLiteral("Die XML-Datei enthält mehr als ein Wurzelelement."));
        m_haveRoot = true;
        m_stack.emplace_back().role = Root;
        return true;
    }
    if (sameName(name, u"Z-Tabelle"))
        m_out.anyColumnTable = true;
    Frame &parent = m_stack.back();
    if (!parent.hasChildren && isBlankText(parent.text))
        parent.text.clear();
    parent.hasChildren = true;
    Frame f;
    switch (parent.role) {
    case Root:
        if (sameName(name, u"Zeugnisse")) {
            if (!parent.seenReports)
                f.role = Reports;
            parent.seenReports = true;
        } else if (sameName(name, u"Z-Tabelle")) {
            if (!parent.seenColumns)
                f.role = Columns;
            parent.seenColumns = true;
        } else {
            for (int i = 0; i < RootFieldCount; ++i) {
                if (sameName(name, kRootFields[i])) {
                    if (!(m_rootSeen & (1u << i))) {
                        m_rootSeen |= 1u << i;
                        f.role = RootField;
                        f.field = i;
                    }
                    break;
                }
            }
        }
        break;
    case Reports:
        if (sameName(name, u"Zeugnis")) {
            f.role = Report;
            m_out.pupils.emplace_back();
        }
        break;
    case Report:
        if (sameName(name, u"Faecher")) {
            if (!parent.seenSubjects) {
                f.role = Subjects;
                m_subjectPosition = 0;
                m_out.pupils.back().subjects.reserve(m_keyAtPosition.size());
            }
            parent.seenSubjects = true;
        } else {
            for (int i = 0; i < PupilFieldCount; ++i) {
                if (sameName(name, pupilFieldName(i))) {
                    if (!(parent.seenFields & (1u << i))) {
                        parent.seenFields |= 1u << i;
                        f.role = ReportField;
                        f.field = i;
                    }
                    break;
                }
            }
        }
        break;
    case Subjects:
        if (sameName(name, u"Fach")) {
            f.role = Subject;
            const QStringView key = attribute(u"F");
            const QStringView am = attribute(u"AM");
            int id = -1;
            const size_t pos = size_t(m_subjectPosition++);
            if (pos < m_keyAtPosition.size() && m_out.keys.at(m_keyAtPosition[pos]) == key) {
                id = m_keyAtPosition[pos];
            } else {
                const QString k = key.toString();
                id = m_keyIndex.value(k, -1);
                if (id < 0) {
                    id = int(m_out.keys.size());
                    m_out.keys.append(k);
                    m_keyIndex.insert(k, id);
                }
                if (pos < m_keyAtPosition.size())
                    m_keyAtPosition[pos] = id;
                else if (pos == m_keyAtPosition.size() && pos < 100000)
                    m_keyAtPosition.push_back(id);
            }
            int mark = -1;
            if (am.isEmpty() || !readCellInt(am.toString(), &mark))
                mark = -1;
            m_out.pupils.back().subjects.push_back({id, mark, QString()});
        }
        break;
    case Columns:
        if (sameName(name, u"S")) {
            f.role = Column;
            StreamedFile::Column c;
            c.key = attribute(u"F").toString();
            c.label = attribute(u"KZ").toString();
            c.kind = attribute(u"A").toString();
            c.width = attribute(u"PX").toString();
            m_out.columns.push_back(std::move(c));
        }
        break;
    default:
        break;
    }
    m_stack.push_back(std::move(f));
    return true;
}

void StreamBuilder::endElement()
{
    if (m_stack.empty())
        return;
    Frame &f = m_stack.back();
    if (f.hasChildren && isBlankText(f.text))
        f.text.clear();
    switch (f.role) {
    case RootField:
        m_out.root[f.field] = std::move(f.text);
        break;
    case ReportField:
        m_out.pupils.back().fields[f.field] = std::move(f.text);
        break;
    case Subject:
        m_out.pupils.back().subjects.back().text = std::move(f.text);
        break;
    case Column:
        m_out.columns.back().description = std::move(f.text);
        break;
    default:
        break;
    }
    m_stack.pop_back();
}

// Reads the whole file in one pass: the quick scanner first; a file it gives up on (another encoding, a DTD, a
// reference, any fault) is read again by QXmlStreamReader, which also words the error.
bool streamFile(const QByteArray &bytes, StreamedFile &out, QString *error)
{
    {
        StreamBuilder quick(out);
        if (PlainXmlScanner::scan(bytes, quick) && quick.haveRoot())
            return true;
    }
    out = StreamedFile();
    StreamBuilder builder(out);
    QXmlStreamReader r(bytes);
    r.setNamespaceProcessing(false);
    bool ok = true;
    while (ok && !r.atEnd()) {
        switch (r.readNext()) {
        case QXmlStreamReader::DTD:
            ok = builder.fail(QStringLiteral("Die XML-Datei enthält eine Dokumenttyp-Definition (DTD); "
                                             "solche Dateien werden nicht gelesen."));
            break;
        case QXmlStreamReader::EntityReference:
            ok = builder.fail(QStringLiteral("Die XML-Datei enthält einen unbekannten Entitätsverweis."));
            break;
        case QXmlStreamReader::StartElement: {
            const QXmlStreamAttributes attributes = r.attributes();
            ok = builder.start(r.name(), [&attributes](QStringView n) { return attributeOf(attributes, n); });
            break;
        }
        case QXmlStreamReader::EndElement:
            builder.endElement();
            break;
        case QXmlStreamReader::Characters:
            builder.characters(r.text(), r.isWhitespace());
            break;
        default:
            break;
        }
    }
    QString why = builder.error();
    if (ok && r.hasError())
        why = xmlErrorText(r);
    else if (ok && !builder.haveRoot())
        why = QStringLiteral("Die XML-Datei enthält kein Wurzelelement.");
    if (why.isEmpty())
        return true;
    if (error)
        *error = why;
    return false;
}

// The column table of a file without one: one column per key of the reports, in order of first occurrence, as
// BuildSubjectTable makes it. False when there are more keys than MaxSubjectColumns; the first ones are kept.
bool buildColumns(StreamedFile &file, const GradeDocument &doc)
{
    file.columns.clear();
    for (const QString &key : std::as_const(file.keys)) {
        if (key.isEmpty())
            continue;
        if (int(file.columns.size()) >= XmlGradeFile::MaxSubjectColumns)
            return false;
        const BuiltColumn col = columnForKey(key, doc);
        StreamedFile::Column c;
        c.key = key;
        c.label = col.label;
        c.kind = QString::number(col.kind);
        c.width = QString::number(col.width);
        file.columns.push_back(std::move(c));
    }
    return true;
}

// The column of a report's n-th subject value: the n-th column when it carries the value's key (so two columns of
// one key, or a column without key, keep their own values, as this program writes them), else the first column of
// that key.
int placedColumn(bool atOwnPlace, int ownColumn, int columnOfKey)
{
    return atOwnPlace ? ownColumn : columnOfKey;
}

const char *const SubjectTableErrorText = "Beim Einlesen der Fächertabelle ist ein Fehler aufgetreten.";

const QString &tooLargeText()
{
    static const QString text =
        QStringLiteral("Die Notendatei enthält zu viele Fächer oder Schüler und kann nicht geöffnet werden.");
    return text;
}

// A file without the program-group code: nothing of it stays.
GradeFileReadResult noGradeData(GradeDocument &doc)
{
    doc.table().clear();
    return GradeFileReadResult::rejected(GradeFileRejection::NoGradeData,
                                         QString::fromUtf8(GradeFileReadResult::NoGradeDataText));
}

GradeFileReadResult tooLarge(GradeDocument &doc)
{
    doc.table().clear();
    return GradeFileReadResult::rejected(GradeFileRejection::TooLarge, tooLargeText());
}

} // namespace

QString XmlGradeFile::MapFieldKind(const QString &kind, const QString &programm)
{
    if (programm != QLatin1String(SubjectTeacherProgram))
        return kind;
    static const QHash<QString, QString> map = {{QStringLiteral("1"), QStringLiteral("1")},
                                                {QStringLiteral("2"), QStringLiteral("4")},
                                                {QStringLiteral("3"), QStringLiteral("5")},
                                                {QStringLiteral("4"), QStringLiteral("6")},
                                                {QStringLiteral("5"), QStringLiteral("7")}};
    return map.value(kind, kind);
}

QString XmlGradeFile::XmlDateText(const QDate &date)
{
    int year = 0;
    int month = 0;
    int day = 0;
    date.getDate(&year, &month, &day);
    if (!date.isValid() || year < 1 || year > 9999)
        return date.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral("T00:00:00Z");
    // Written by hand: the locale's date formatting costs more than the rest of a pupil's report when a school is
    // saved.
    QString text = QStringLiteral("0000-00-00T00:00:00Z");
    QChar *p = text.data();
    const auto digits = [&p](int value, int count) {
        for (int i = count - 1; i >= 0; --i, value /= 10)
            p[i] = QChar(u'0' + value % 10);
        p += count + 1;
    };
    digits(year, 4);
    digits(month, 2);
    digits(day, 2);
    return text;
}

QDate XmlGradeFile::ParseXmlDate(const QString &text)
{
    const QString t = text.trimmed();
    if (t.size() >= 10 && t.at(4) == QLatin1Char('-') && t.at(7) == QLatin1Char('-')) {
        // Plain digits are read directly (a school's birth dates would otherwise cost more than its grades).
        int digits[8];
        int n = 0;
        for (int i : {0, 1, 2, 3, 5, 6, 8, 9}) {
            const char16_t c = t.at(i).unicode();
            if (c < u'0' || c > u'9')
                break;
            digits[n++] = c - u'0';
        }
        if (n == 8) {
            const QDate d(digits[0] * 1000 + digits[1] * 100 + digits[2] * 10 + digits[3], digits[4] * 10 + digits[5],
                          digits[6] * 10 + digits[7]);
            return d.isValid() ? d : QDate();
        }
        const QDate d = QDate::fromString(t.left(10), QStringLiteral("yyyy-MM-dd"));
        if (d.isValid())
            return d;
    }
    return {};
}

QString XmlGradeFile::StoredFormPath(const QString &zeugnisformular, const QString &formsDir)
{
    QString rel = zeugnisformular;
    if (!formsDir.isEmpty() && rel.startsWith(formsDir))
        rel = rel.mid(formsDir.size());
    rel.replace(QLatin1Char('/'), QLatin1Char('\\'));
    return rel.left(300);
}

QString XmlGradeFile::FormPathFromStored(const QString &stored, const QString &formsDir)
{
    // No class form stays no class form (not the forms folder itself). A path that is absolute or climbs
    // out with ".." counts as missing; each part is looked up without regard to case.
    QStringList parts;
    if (!StoredPathParts(stored, &parts))
        return QString();
    bool found = false;
    const QString path = LookUpWithoutCase(formsDir, parts, &found);
    if (found)
        return path;
    // a pattern form named the way it was before the school type became part of its name
    const QString renamed = FormerFormNames::lookUp(formsDir, parts);
    return renamed.isEmpty() ? path : renamed;
}

namespace {

// The one description of the document, written into either an element tree (XmlTreeOut) or straight into the
// file's bytes (XmlStreamOut): both take the same calls, so the tree and the saved file cannot drift apart.
template <class Out>
void writeGradeDocument(Out &out, const GradeDocument &doc, const GradeFileEnvironment &env,
                        const QList<int> *pupilRows)
{
    const GradeTable &t = doc.table();
    out.startElement(QStringLiteral("Zeugnisdaten"));
    out.textElement(QStringLiteral("Programm"), env.effectiveProductName());
    out.textElement(QStringLiteral("Programmversion"), env.effectiveProductVersion());
    out.textElement(QStringLiteral("PGC"), QString::fromLatin1(XmlGradeFile::ProgramGroupCode));
    out.textElement(QStringLiteral("Datum"), XmlGradeFile::XmlDateText(today()));
    // The shared school record's first name line, which this program never fills.
    out.textElement(QStringLiteral("Schule"), QString());
    out.textElement(QStringLiteral("Schuljahr"), doc.Schuljahr);
    out.textElement(QStringLiteral("Halbjahr"), QString::number(doc.Halbjahr));
    out.textElement(QStringLiteral("Lehrer"), doc.Lehrer);
    out.textElement(QStringLiteral("Ausstellungsdatum"), doc.Ausstellungsdatum);
    out.textElement(QStringLiteral("Ausstellungsort"), doc.Ausstellungsort);
    out.textElement(QStringLiteral("Elternsprechtag"), doc.Elternsprechtag);
    out.textElement(QStringLiteral("Konferenzdatum"), doc.Konferenzdatum);
    out.textElement(QStringLiteral("Unterrichtsbeginn"), doc.Unterrichtsbeginn);
    out.textElement(QStringLiteral("UnterschriftSL"), doc.UnterschriftSL);
    out.textElement(QStringLiteral("UnterschriftKL"), doc.UnterschriftKL);
    out.textElement(QStringLiteral("Zeugnisformular"), XmlGradeFile::StoredFormPath(doc.Zeugnisformular, env.formsDir));

    const int cols = t.colCount();
    QList<int> rows;
    if (pupilRows) {
        rows = *pupilRows;
    } else {
        for (int r = FirstPupilRow; r < t.rowCount(); ++r)
            rows.append(r);
    }
    const QString sj = doc.Schuljahr;
    const QString hj = QString::number(doc.Halbjahr);
    out.startElement(QStringLiteral("Zeugnisse"));
    for (int r : rows) {
        out.startElement(QStringLiteral("Zeugnis"));
        out.attribute(QStringLiteral("SJ"), sj);
        out.attribute(QStringLiteral("HJ"), hj);
        out.textElement(QStringLiteral("SNR"), t.text(spSNR, r));
        out.textElement(QStringLiteral("Name"), t.text(spName, r));
        out.textElement(QStringLiteral("Vorname"), t.text(spVorname, r));
        out.textElement(QStringLiteral("Geschlecht"), t.text(spGeschlecht, r));
        out.textElement(QStringLiteral("Geburtsdatum"), birthDateElement(t.text(spGeburtstag, r)));
        out.textElement(QStringLiteral("Geburtsort"), t.text(spGeburtsort, r));
        out.textElement(QStringLiteral("Schulform"), t.text(spSchulform, r));
        out.textElement(QStringLiteral("Stufe"), levelText(t.text(spStufe, r)));
        out.textElement(QStringLiteral("Klasse"), t.text(spKlasse, r));
        out.textElement(QStringLiteral("Zeugnisformular"), t.text(spZ1, r));
        // "Religion", "Staat" and the eight parts are the first ten "#"-separated fields of the personal data (a
        // field beyond the last "#" is empty), taken in one pass instead of one search per field.
        const QString personal = t.text(spPersonaldaten, r);
        QStringView rest = personal;
        bool more = !personal.isEmpty();
        for (const QString &name : kPersonalFields) {
            QStringView field;
            if (more) {
                const qsizetype hash = rest.indexOf(QLatin1Char('#'));
                field = hash < 0 ? rest : rest.left(hash);
                more = hash >= 0;
                if (more)
                    rest = rest.mid(hash + 1);
            }
            out.textElement(name, field);
        }
        out.startElement(QStringLiteral("Faecher"));
        for (int c = FirstSubjectCol; c < cols; ++c) {
            const GradeCell &cell = t.cell(c, r);
            out.startElement(QStringLiteral("Fach"));
            out.attribute(QStringLiteral("F"), t.text(c, rowFeldname));
            if (cell.mark > 0)
                out.attribute(QStringLiteral("AM"), qint64(cell.mark));
            out.text(cell.text);
            out.endElement();
        }
        out.endElement(); // Faecher
        out.endElement(); // Zeugnis
    }
    out.endElement(); // Zeugnisse
    out.startElement(QStringLiteral("Z-Tabelle"));
    for (int c = FirstSubjectCol; c < cols; ++c) {
        out.startElement(QStringLiteral("S"));
        out.attribute(QStringLiteral("F"), t.text(c, rowFeldname));
        out.attribute(QStringLiteral("KZ"), t.text(c, rowFachkuerzel));
        out.attribute(QStringLiteral("A"), qint64(intOr(t.text(c, rowFeldart), 0)));
        out.attribute(QStringLiteral("PX"), qint64(t.colWidth(c)));
        out.text(t.text(c, rowBeschreibung));
        out.endElement();
    }
    out.endElement(); // Z-Tabelle
    out.endElement(); // Zeugnisdaten
}

} // namespace

XmlElement XmlGradeFile::BuildDocument(const GradeDocument &doc, const GradeFileEnvironment &env,
                                       const QList<int> *pupilRows)
{
    XmlTreeOut out;
    writeGradeDocument(out, doc, env, pupilRows);
    return out.finish();
}

QByteArray XmlGradeFile::DocumentBytes(const GradeDocument &doc, const GradeFileEnvironment &env)
{
    // About 45 bytes per cell of a subject column and 600 per pupil besides: room for the whole school at once.
    const qsizetype pupils = qMax(0, doc.table().rowCount() - FirstPupilRow);
    const qsizetype columns = qMax(0, doc.table().colCount() - FirstSubjectCol);
    XmlStreamOut out(pupils * (columns * 48 + 640) + columns * 96 + 4096);
    writeGradeDocument(out, doc, env, nullptr);
    return out.finish();
}

bool XmlGradeFile::SaveXmlGradeFile(const GradeDocument &doc, const QString &fileName, const GradeFileEnvironment &env,
                                    QString *error)
{
    if (doc.table().rowCount() < FirstPupilRow)
        return true;
    QString reason;
    if (!saveAtomically(fileName, DocumentBytes(doc, env), &reason)) {
        if (error)
            *error = QStringLiteral("Die Datei \"%1\" kann nicht geschrieben werden: %2").arg(fileName, reason);
        return false;
    }
    return true;
}

bool XmlGradeFile::BuildSubjectTable(XmlElement &root, const GradeDocument &doc)
{
    root.addChild(QStringLiteral("Z-Tabelle"));
    // root's children may have moved when "Z-Tabelle" was appended; look it up again.
    XmlElement *table = &root.children().back();
    const XmlElement *reports = root.child(u"Zeugnisse");
    if (!reports)
        return true;
    QSet<QString> seen;
    for (const XmlElement &z : reports->children()) {
        if (!z.nameIs(u"Zeugnis"))
            continue;
        const XmlElement *subjects = z.child(u"Faecher");
        if (!subjects)
            continue;
        for (const XmlElement &f : subjects->children()) {
            if (!f.nameIs(u"Fach"))
                continue;
            const QString key = f.attribute(u"F");
            if (key.isEmpty() || seen.contains(key))
                continue;
            if (seen.size() >= MaxSubjectColumns)
                return false;
            seen.insert(key);
            const BuiltColumn col = columnForKey(key, doc);
            XmlElement &s = table->addChild(QStringLiteral("S"));
            s.setAttribute(QStringLiteral("F"), key);
            s.setAttribute(QStringLiteral("KZ"), col.label);
            s.setAttribute(QStringLiteral("A"), QString::number(col.kind));
            s.setAttribute(QStringLiteral("PX"), QString::number(col.width));
        }
    }
    return true;
}

GradeFileReadResult XmlGradeFile::LoadDocument(GradeDocument &doc, XmlElement &root, const GradeFileEnvironment &env,
                                               const GradeFileAnswers &answers)
{
    GradeTable &t = doc.table();
    const QString programm = root.childText(u"Programm");
    if (root.childText(u"PGC") != QLatin1String(ProgramGroupCode))
        return noGradeData(doc);
    const bool hasColumnTable = root.child(u"Z-Tabelle") || root.findDescendant(u"Z-Tabelle");
    if (!hasColumnTable && !answers.buildSubjectTable)
        return GradeFileReadResult::asked(GradeFileQuestion::SubjectTableMissing);

    GradeFileReadResult result;
    doc.Schuljahr = root.childText(u"Schuljahr");
    doc.Halbjahr = intOr(root.childText(u"Halbjahr"), 0);
    doc.Lehrer = root.childText(u"Lehrer");
    doc.SchuleName = root.childText(u"Schule");
    doc.Ausstellungsdatum = root.childText(u"Ausstellungsdatum");
    doc.Ausstellungsort = root.childText(u"Ausstellungsort");
    doc.Elternsprechtag = root.childText(u"Elternsprechtag");
    doc.Konferenzdatum = root.childText(u"Konferenzdatum");
    doc.Unterrichtsbeginn = root.childText(u"Unterrichtsbeginn");
    doc.UnterschriftSL = root.childText(u"UnterschriftSL");
    doc.UnterschriftKL = root.childText(u"UnterschriftKL");
    doc.Zeugnisformular = FormPathFromStored(root.childText(u"Zeugnisformular"), env.formsDir);
    doc.SyncReportData();

    // A built column table holds this program's kinds already.
    const bool mapKinds = hasColumnTable;
    if (!hasColumnTable) {
        if (!*answers.buildSubjectTable)
            root.addChild(QStringLiteral("Z-Tabelle"));
        else if (BuildSubjectTable(root, doc))
            result.subjectTableBuilt = true;
        else
            result.warnings << QString::fromUtf8(SubjectTableErrorText);
    }

    // Count first, so that an oversized file is refused before the table grows.
    const XmlElement *columns = root.child(u"Z-Tabelle");
    const XmlElement *reports = root.child(u"Zeugnisse");
    qint64 nCols = 0;
    qint64 nPupils = 0;
    if (columns) {
        for (const XmlElement &s : columns->children())
            nCols += s.nameIs(u"S") ? 1 : 0;
    }
    if (reports) {
        for (const XmlElement &z : reports->children())
            nPupils += z.nameIs(u"Zeugnis") ? 1 : 0;
    }
    if (nCols > MaxSubjectColumns || nPupils > MaxPupils ||
        (nCols + PupilColumnCount) * (nPupils + FirstPupilRow) > MaxCells) {
        GradeFileReadResult refused = tooLarge(doc);
        refused.warnings = result.warnings;
        refused.subjectTableBuilt = result.subjectTableBuilt;
        return refused;
    }

    // Columns.
    t.insertCols(t.colCount(), int(nCols));
    QHash<QString, int> columnOfKey;
    QStringList keyAtColumn;
    int c = FirstSubjectCol;
    if (columns) {
        for (const XmlElement &s : columns->children()) {
            if (!s.nameIs(u"S"))
                continue;
            const QString key = s.attribute(u"F");
            keyAtColumn << key;
            t.setText(c, rowFachkuerzel, s.attribute(u"KZ"));
            t.setText(c, rowFeldname, key);
            const QString kind = s.attribute(u"A");
            t.setText(c, rowFeldart, mapKinds ? MapFieldKind(kind, programm) : kind);
            t.setText(c, rowBeschreibung, s.text());
            t.setColWidth(c, intOr(s.attribute(u"PX"), 50));
            if (!key.isEmpty() && !columnOfKey.contains(key))
                columnOfKey.insert(key, c);
            t.setCurrentCol(c);
            ++c;
        }
    }

    // Pupils.
    int r = t.rowCount();
    t.insertRows(r, int(nPupils));
    if (reports) {
        for (const XmlElement &z : reports->children()) {
            if (!z.nameIs(u"Zeugnis"))
                continue;
            QString fields[PupilFieldCount];
            for (int i = 0; i < PupilFieldCount; ++i)
                fields[i] = z.childText(pupilFieldName(i));
            fillPupilColumns(t, r, fields);
            if (const XmlElement *subjects = z.child(u"Faecher")) {
                qsizetype position = 0;
                for (const XmlElement &f : subjects->children()) {
                    if (!f.nameIs(u"Fach"))
                        continue;
                    const QString key = f.attribute(u"F");
                    const qsizetype i = position++;
                    const int col = placedColumn(i < keyAtColumn.size() && keyAtColumn.at(i) == key,
                                                 FirstSubjectCol + int(i), columnOfKey.value(key, -1));
                    if (col < 0)
                        continue;
                    t.setText(col, r, f.text());
                    const int mark = intOr(f.attribute(u"AM"), -1);
                    if (mark > 0)
                        t.setMark(col, r, mark);
                }
            }
            t.setCurrentRow(r);
            ++r;
        }
    }
    doc.setModified(false);
    return result;
}

GradeFileReadResult XmlGradeFile::LoadBytes(GradeDocument &doc, const QByteArray &bytes,
                                            const GradeFileEnvironment &env, const GradeFileAnswers &answers)
{
    StreamedFile file;
    QString parseError;
    if (!streamFile(bytes, file, &parseError))
        return GradeFileReadResult::failed(parseError);

    const QString *v = file.root;
    const QString &programm = v[0];
    if (v[1] != QLatin1String(ProgramGroupCode))
        return noGradeData(doc);
    GradeFileReadResult result;
    // A built column table holds this program's kinds already.
    bool mapKinds = true;
    if (!file.anyColumnTable) {
        if (!answers.buildSubjectTable)
            return GradeFileReadResult::asked(GradeFileQuestion::SubjectTableMissing);
        mapKinds = false;
        if (*answers.buildSubjectTable) {
            if (buildColumns(file, doc))
                result.subjectTableBuilt = true;
            else
                result.warnings << QString::fromUtf8(SubjectTableErrorText);
        }
    }
    doc.Schuljahr = v[2];
    doc.Halbjahr = intOr(v[3], 0);
    doc.Lehrer = v[4];
    doc.SchuleName = v[5];
    doc.Ausstellungsdatum = v[6];
    doc.Ausstellungsort = v[7];
    doc.Elternsprechtag = v[8];
    doc.Konferenzdatum = v[9];
    doc.Unterrichtsbeginn = v[10];
    doc.UnterschriftSL = v[11];
    doc.UnterschriftKL = v[12];
    doc.Zeugnisformular = FormPathFromStored(v[13], env.formsDir);
    doc.SyncReportData();

    const qint64 nCols = qint64(file.columns.size());
    const qint64 nPupils = qint64(file.pupils.size());
    if (nCols > MaxSubjectColumns || nPupils > MaxPupils ||
        (nCols + PupilColumnCount) * (nPupils + FirstPupilRow) > MaxCells) {
        GradeFileReadResult refused = tooLarge(doc);
        refused.warnings = result.warnings;
        refused.subjectTableBuilt = result.subjectTableBuilt;
        return refused;
    }

    // Filled aside and handed over whole, so a view hears of one change instead of one per cell.
    GradeTable t = doc.table();
    int c = t.colCount();
    t.insertCols(c, int(nCols));
    QHash<QString, int> columnOfKey;
    for (const StreamedFile::Column &s : file.columns) {
        t.setText(c, rowFachkuerzel, s.label);
        t.setText(c, rowFeldname, s.key);
        t.setText(c, rowFeldart, mapKinds ? MapFieldKind(s.kind, programm) : s.kind);
        t.setText(c, rowBeschreibung, s.description);
        t.setColWidth(c, intOr(s.width, 50));
        if (!s.key.isEmpty() && !columnOfKey.contains(s.key))
            columnOfKey.insert(s.key, c);
        t.setCurrentCol(c);
        ++c;
    }
    std::vector<int> columnOfId(size_t(file.keys.size()), -1);
    QHash<QString, int> idOfKey;
    for (qsizetype i = 0; i < file.keys.size(); ++i) {
        columnOfId[size_t(i)] = columnOfKey.value(file.keys.at(i), -1);
        idOfKey.insert(file.keys.at(i), int(i));
    }
    // The key of each column as an index into file.keys, so that a value goes into the column at its own place.
    std::vector<int> idAtColumn(file.columns.size(), -1);
    for (size_t i = 0; i < file.columns.size(); ++i)
        idAtColumn[i] = idOfKey.value(file.columns[i].key, -1);
    const int firstColumn = c - int(nCols);

    int r = t.rowCount();
    t.insertRows(r, int(nPupils));
    for (StreamedFile::Pupil &p : file.pupils) {
        fillPupilColumns(t, r, p.fields);
        for (size_t i = 0; i < p.subjects.size(); ++i) {
            const StreamedFile::Subject &f = p.subjects[i];
            const int col = placedColumn(i < idAtColumn.size() && idAtColumn[i] == f.key, firstColumn + int(i),
                                         columnOfId[size_t(f.key)]);
            if (col < 0)
                continue;
            t.setText(col, r, f.text);
            if (f.mark > 0)
                t.setMark(col, r, f.mark);
        }
        t.setCurrentRow(r);
        ++r;
    }
    doc.table() = std::move(t);
    doc.setModified(false);
    return result;
}

GradeFileReadResult XmlGradeFile::OpenXmlGradeFile(GradeDocument &doc, const QString &fileName,
                                                   const GradeFileEnvironment &env, const GradeFileAnswers &answers)
{
    doc.ResetGradeTable();
    QByteArray bytes;
    QString reason;
    if (!readWholeFile(fileName, MaxFileSize, bytes, &reason))
        return GradeFileReadResult::failed(
            QStringLiteral("Die Datei \"%1\" kann nicht gelesen werden: %2").arg(fileName, reason));
    GradeFileReadResult result = LoadBytes(doc, bytes, env, answers);
    if (result.status == GradeFileReadResult::Status::Failed)
        result.error = QStringLiteral("Die Datei \"%1\" kann nicht gelesen werden.\n%2").arg(fileName, result.error);
    return result;
}

} // namespace kv

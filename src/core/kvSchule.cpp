#include "core/kvSchule.h"

#include "core/CellValue.h"
#include "core/KVText.h"
#include "core/kvPersonal.h"

#include <memory>

namespace kv {

// ---- Shared records ----

namespace {

const char *const kListNames[] = {"Staaten",
                                  "Abschluesse",
                                  "Notenkuerzel",
                                  "Schulformen",
                                  "Kurse",
                                  "Klassenbezeichnungen",
                                  "F-Ausbildungsberuf",
                                  "F-Ganztagsangebote",
                                  "Fehlzeiten-Grund",
                                  "F-PF",
                                  "F-WPF",
                                  "F-WF",
                                  "F-Fremdsprachen",
                                  "F-Herkunftssprachen",
                                  "F-AG",
                                  "F-FU",
                                  "F-Relgionsunterricht",
                                  "Schwerpunkt"};

struct Records
{
    TKVZeugnis zeugnis;
    TKVSchule schule;
    TKVSchueler schueler;
    QList<TKVFaecher> lists;
    Records()
    {
        for (const char *name : kListNames)
            lists.append(TKVFaecher(QString::fromLatin1(name)));
    }
};

std::unique_ptr<Records> &recordsPtr()
{
    static std::unique_ptr<Records> records;
    return records;
}

Records &records()
{
    auto &p = recordsPtr();
    if (!p)
        p = std::make_unique<Records>();
    return *p;
}

TKVFaecher &listAt(int index)
{
    return records().lists[index];
}

} // namespace

TKVSchule &Schule()
{
    return records().schule;
}
TKVSchueler &Schueler()
{
    return records().schueler;
}
TKVZeugnis &Zeugnis()
{
    return records().zeugnis;
}
QList<TKVFaecher> &NamedLists()
{
    return records().lists;
}

TKVFaecher &NamedList(const QString &name)
{
    for (TKVFaecher &list : records().lists) {
        if (list.Name == name)
            return list;
    }
    static TKVFaecher dummy;
    dummy = TKVFaecher(name);
    return dummy;
}

TKVFaecher &Notenkuerzel()
{
    return listAt(2);
}
TKVFaecher &Abschluesse()
{
    return listAt(1);
}
TKVFaecher &FAusbildungsberuf()
{
    return listAt(6);
}

void ResetSchoolRecords()
{
    // Reset in place: references handed out earlier (records and lists) stay valid.
    Records &r = records();
    r.zeugnis = TKVZeugnis();
    r.schule = TKVSchule();
    r.schueler = TKVSchueler();
    for (TKVFaecher &list : r.lists)
        list.Eintraege.clear();
    SchulPersonal() = TKVSchulPersonal();
}

// ---- Vocabulary ----

namespace {

struct Pair
{
    const char16_t *code;
    const char16_t *text;
};

QString lookupPair(const Pair *pairs, size_t count, const QString &code)
{
    for (size_t i = 0; i < count; ++i) {
        if (code == QString::fromUtf16(pairs[i].code))
            return QString::fromUtf16(pairs[i].text);
    }
    return QString();
}

template <size_t N> QString lookup(const Pair (&pairs)[N], const QString &code)
{
    return lookupPair(pairs, N, code);
}

const Pair kSchoolTypeNames[] = {
    {u"GS", u"Grundschule"},       {u"HS", u"Hauptschule"},   {u"RS", u"Realschule"},   {u"OBS", u"Oberschule"},
    {u"GY", u"Gymnasium"},         {u"FÖS", u"Förderschule"}, {u"FÖ", u"Förderschule"}, {u"GE", u"Gesamtschule"},
    {u"IGS", u"Gesamtschule"},     {u"KGS", u"Gesamtschule"}, {u"KVX", u"Regelschule"}, {u"SKS", u"Sekundarschule"},
    {u"WS", u"Wirtschaftsschule"},
};

const Pair kSchoolTypeGenitives[] = {
    {u"GS", u"der Grundschule"},   {u"HS", u"der Hauptschule"},  {u"RS", u"der Realschule"},
    {u"OBS", u"der Oberschule"},   {u"GY", u"des Gymnasiums"},   {u"FÖS", u"der Förderschule"},
    {u"FÖ", u"der Förderschule"},  {u"GE", u"der Gesamtschule"}, {u"IGS", u"der Gesamtschule"},
    {u"KGS", u"der Gesamtschule"}, {u"KVX", u"der Regelschule"}, {u"SKS", u"der Sekundarschule"},
};

const Pair kStates[] = {
    {u"NI", u"Niedersachsen"},
    {u"BE", u"Berlin"},
    {u"HE", u"Hessen"},
    {u"TH", u"Thüringen"},
    {u"NW", u"Nordrhein-Westfalen"},
    {u"RP", u"Rheinland-Pfalz"},
    {u"MV", u"Mecklenburg-Vorpommern"},
    {u"SH", u"Schleswig-Holstein"},
    {u"HH", u"Hamburg"},
    {u"SN", u"Sachsen"},
    {u"ST", u"Sachsen-Anhalt"},
    {u"BY", u"Bayern"},
    {u"BB", u"Brandenburg"},
    {u"HB", u"Bremen"},
    {u"BW", u"Baden-Württemberg"},
    {u"SL", u"Saarland"},
    {u"A", u"Österreich"},
    {u"CH", u"Schweiz"},
    {u"--", u"Sonstiges"},
};

const char16_t *const kGradeWords[] = {u"sehr gut",    u"gut",        u"befriedigend",
                                       u"ausreichend", u"mangelhaft", u"ungenügend"};

struct AvsvPhrase
{
    const char16_t *phrase;
    int level;
};
// Tested in this order; the last phrase found wins.
const AvsvPhrase kAvsvPhrases[] = {
    {u"verdient besondere Anerkennung", 1},
    {u"entspricht den Erwartungen", 3},
    {u"entspricht den Erwartungen in vollem Umfang", 2},
    {u"entspricht den Erwartungen mit Einschränkungen", 4},
    {u"entspricht nicht den Erwartungen", 5},
};

} // namespace

int GradeNumber(const QString &text)
{
    const QString t = trimControl(text);
    int n = 0;
    if (readCellInt(t, &n) && n != 0)
        return n;
    if (readCellInt(t.left(1), &n))
        return n;
    return 0;
}

QString GradeWord(int grade)
{
    return grade >= 1 && grade <= 6 ? QString::fromUtf16(kGradeWords[grade - 1]) : QString();
}

QString GradeText(const QString &grade, bool asWords, bool lookup)
{
    QString text = trimControl(grade);
    text.remove(QLatin1Char('+'));
    text.remove(QLatin1Char('-'));
    const int n = GradeNumber(text);
    if (asWords && n >= 1 && n <= 6)
        return GradeWord(n) + text.mid(1, 10);
    if (lookup) {
        const QString wanted = asciiLower(text);
        const TKVFaecher &list = Notenkuerzel();
        for (const auto &e : list.Eintraege) {
            if (asciiLower(e.Key) == wanted)
                return e.Value;
        }
    }
    return text;
}

QString AVSVLevel(const QString &text, int format)
{
    if (format < 1 || format > 3)
        return QString();
    QString result;
    for (const AvsvPhrase &p : kAvsvPhrases) {
        if (!text.contains(QString::fromUtf16(p.phrase)))
            continue;
        const char base = format == 1 ? '1' : format == 2 ? 'a' : 'A';
        result = QString(QLatin1Char(char(base + p.level - 1)));
    }
    return result;
}

int ClassLevel(const QString &className)
{
    int n = 0;
    if (!readCellInt(className.left(2), &n) || n == 0) {
        if (!readCellInt(className.left(1), &n))
            n = 0;
    }
    return n <= 13 ? n : 0;
}

QString GraduationText(const QString &code)
{
    return Abschluesse().Lookup(code, true);
}

QString SchoolTypeName(const QString &code)
{
    return lookup(kSchoolTypeNames, code);
}
QString SchoolTypeGenitive(const QString &code)
{
    return lookup(kSchoolTypeGenitives, code);
}
QString StateName(const QString &code)
{
    return lookup(kStates, code);
}

QStringList StateCodes()
{
    QStringList codes;
    for (const Pair &p : kStates)
        codes.append(QString::fromUtf16(p.code));
    return codes;
}

QString ReportTypeName(int halfYear)
{
    return halfYear == 1 ? QStringLiteral("Halbjahreszeugnis") : QStringLiteral("Jahreszeugnis");
}

QString ReligionCode(const QString &text)
{
    const QString t = asciiLower(text);
    if (t == QLatin1String("ev") || t == QLatin1String("evangelisch"))
        return QStringLiteral("EV");
    if (t == QLatin1String("rk") || t == QLatin1String("katholisch"))
        return QStringLiteral("RK");
    if (t == QLatin1String("is") || t == QLatin1String("islam"))
        return QStringLiteral("IS");
    if (t == QLatin1String("ohne"))
        return QStringLiteral("--");
    if (t == QLatin1String("sonstig"))
        return QStringLiteral("SO");
    return text;
}

QString ReligionCodeEx(const QString &text)
{
    const QString t = asciiLower(text);
    if (t == QLatin1String("ev") || t == QLatin1String("evangelisch"))
        return QStringLiteral("EV");
    if (t == QLatin1String("katholisch"))
        return QStringLiteral("RK");
    if (t == QLatin1String("islam"))
        return QStringLiteral("IS");
    if (t == QLatin1String("werte und normen"))
        return QStringLiteral("WN");
    if (t == QLatin1String("ohne"))
        return QStringLiteral("--");
    if (t == QLatin1String("sonstig"))
        return QStringLiteral("SO");
    return QString();
}

QString GenderCode(const QString &text)
{
    return text == QLatin1String("gMaennlich") ? QStringLiteral("M") : QStringLiteral("W");
}

QString NationalityCode(const QString &text)
{
    static const Pair pairs[] = {{u"Deutschland", u"DE"}, {u"Türkei", u"TR"}, {u"Italien", u"I"}};
    return lookup(pairs, text);
}

QString SchoolTypeCode(const QString &text)
{
    static const Pair pairs[] = {{u"Grundschule", u"GS"}, {u"Hauptschule", u"HS"}, {u"Realschule", u"RS"},
                                 {u"Oberschule", u"OBS"}, {u"Gymnasium", u"GY"},   {u"Förderschule", u"FÖS"}};
    return lookup(pairs, text);
}

QString RecommendationCode(const QString &text)
{
    static const Pair pairs[] = {{u"empfHauptschule", u"HS"},
                                 {u"empfRealschule", u"RS"},
                                 {u"empfGymnasium", u"GY"},
                                 {u"empfGesamtschule", u"GE"},
                                 {u"empfFörderschule", u"FÖ"}};
    return lookup(pairs, text);
}

} // namespace kv

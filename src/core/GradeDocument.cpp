#include "core/GradeDocument.h"

#include "core/CellValue.h"
#include "core/KVText.h"
#include "core/kvSchule.h"

namespace kv {

namespace {

const char16_t *const kFeldartNames[] = {
    u"Zensurenfeld (PF)", u"Zensurenfeld (WPF)", u"Zensurenfeld (WF)",
    u"Textfeld",          u"Fachname",           u"Kurs",
    u"Infofeld",          u"Fehltage",           u"Fehltage UE",
    u"Fehlstunden",       u"Fehlstunden UE",     u"Verspätungen",
    u"Verspätungen UE",   u"Datenfeld",          u"Ankreuzfeld",
};

const char16_t *const kPupilTitles[] = {u"SNR",      u"Schulform", u"Stufe",      u"Klasse",     u"Name", u"Vorname",
                                        u" Schüler", u"G",         u"Geburtstag", u"Geburtsort", u"Z1",   u"M"};

const char *const kPersonalFields[] = {"Religion", "Staat", "Strasse", "PLZ", "Ort",
                                       "Telefon",  "Fax",   "EMail",   "EB1", "EB2"};

// A "#" inside one of the "#"-joined header values would shift every field after it.
QString headerPart(const QString &value)
{
    QString v = value;
    return v.replace(QLatin1Char('#'), QLatin1Char(' '));
}

} // namespace

QString FeldartName(int kind)
{
    return kind >= 1 && kind <= 15 ? QString::fromUtf16(kFeldartNames[kind - 1]) : QString();
}

QStringList FeldartNames()
{
    QStringList names;
    for (const char16_t *n : kFeldartNames)
        names.append(QString::fromUtf16(n));
    return names;
}

QString SchuelerspalteTitle(int col)
{
    return col >= 0 && col < PupilColumnCount ? QString::fromUtf16(kPupilTitles[col]) : QString();
}

GradeDocument::GradeDocument() : Schuljahr(SchoolYearText(today())), Halbjahr(HalfYearOf(today())) {}

void GradeDocument::setModified(bool modified)
{
    if (m_modified == modified)
        return;
    m_modified = modified;
    Q_EMIT modifiedChanged(modified);
}

QString GradeDocument::GetCell(int col, int row) const
{
    return m_table.text(col, row);
}

void GradeDocument::SetCell(int col, int row, const QString &value)
{
    m_table.setText(col, row, value);
}

int GradeDocument::GetMark(int col, int row) const
{
    return m_table.mark(col, row);
}

void GradeDocument::SetMark(int col, int row, int anmerkung)
{
    m_table.setMark(col, row, anmerkung);
}

QString GradeDocument::GetCellByLabel(int row, const QString &label) const
{
    const int col = FindColumnByLabel(label);
    return col < 0 ? QString() : m_table.text(col, resolveRow(row));
}

QString GradeDocument::GetCellByKey(int row, const QString &key) const
{
    const int col = FindColumnByKey(key);
    return col < 0 ? QString() : m_table.text(col, resolveRow(row));
}

TKVZellwert GradeDocument::GetCellAndMarkByKey(int row, const QString &key) const
{
    TKVZellwert result;
    const int col = FindColumnByKey(key);
    if (col < 0)
        return result;
    row = resolveRow(row);
    if (!m_table.isValid(col, row))
        return result;
    const GradeCell &cell = m_table.cell(col, row);
    result.Text = cell.text;
    result.Anmerkung = cell.mark;
    return result;
}

int GradeDocument::SetCellByLabel(int row, const QString &label, const QString &value)
{
    const int col = FindColumnByLabel(label);
    if (col < 0 || !m_table.isValid(col, row))
        return -1;
    m_table.setText(col, row, value);
    return col;
}

int GradeDocument::SetCellByKey(int row, const QString &key, const QString &value)
{
    const int col = FindColumnByKey(key);
    if (col < 0 || !m_table.isValid(col, row))
        return -1;
    m_table.setText(col, row, value);
    return col;
}

namespace {
int findInRow(const GradeTable &table, int row, const QString &text, int firstCol)
{
    // An empty title or key names no column (the pupil columns carry empty keys).
    if (text.isEmpty() || row >= table.rowCount())
        return -1;
    for (int col = firstCol; col < table.colCount(); ++col) {
        if (table.text(col, row) == text)
            return col;
    }
    return -1;
}
} // namespace

int GradeDocument::FindColumnByLabel(const QString &label) const
{
    return findInRow(m_table, rowFachkuerzel, label, 0);
}
int GradeDocument::FindColumnByKey(const QString &key) const
{
    return findInRow(m_table, rowFeldname, key, 0);
}

int GradeDocument::FindSubjectColumnByLabel(const QString &label) const
{
    return findInRow(m_table, rowFachkuerzel, label, FirstSubjectCol);
}

int GradeDocument::FindSubjectColumnByKey(const QString &key) const
{
    return findInRow(m_table, rowFeldname, key, FirstSubjectCol);
}

int GradeDocument::FindPupilRow(const QString &name, const QString &vorname, const QString &geburtstag,
                                const QString &klasse) const
{
    if (m_table.colCount() <= spGeburtstag)
        return -1;
    // A birth date left empty in the pupil dialog is stored as its empty mask ("  .  .    "), while imports and
    // exchange files without one give "": both mean no date, so such a pupil is found and not added twice.
    const bool withoutDate = IsBlankDate(geburtstag);
    for (int row = FirstPupilRow; row < m_table.rowCount(); ++row) {
        const QString date = m_table.text(spGeburtstag, row);
        if (m_table.text(spKlasse, row) == klasse && m_table.text(spName, row) == name &&
            m_table.text(spVorname, row) == vorname && (date == geburtstag || (withoutDate && IsBlankDate(date))))
            return row;
    }
    return -1;
}

int GradeDocument::FirstScrollingCol() const
{
    return GradeTable::standardFixedCols(m_table.colCount());
}

void GradeDocument::ListFieldKeys(QStringList &list) const
{
    list.clear();
    if (m_table.rowCount() <= rowFeldname)
        return;
    static const QString suffix = QStringLiteral("@zeugnis");
    for (int col = FirstScrollingCol(); col < m_table.colCount(); ++col) {
        const QString key = m_table.text(col, rowFeldname);
        if (key.isEmpty())
            continue;
        list.append(key.contains(suffix) ? key : key + suffix);
    }
}

QStringList GradeDocument::ListFieldKeys() const
{
    QStringList list;
    ListFieldKeys(list);
    return list;
}

QString GradeDocument::ProposedFileName() const
{
    auto oneName = [](QString text) {
        return text.replace(QLatin1Char('/'), QLatin1Char('-')).replace(QLatin1Char('\\'), QLatin1Char('-'));
    };
    QString name = QStringLiteral("ZONoten_S") + oneName(Schuljahr) + QLatin1Char('-') + QString::number(Halbjahr);
    if (!Lehrer.isEmpty())
        name += QLatin1Char('_') + oneName(Lehrer);
    return name;
}

QString GradeDocument::GetPersonalField(int row, const QString &name) const
{
    for (int i = 0; i < 10; ++i) {
        if (name == QLatin1String(kPersonalFields[i]))
            return GetField(m_table.text(spPersonaldaten, resolveRow(row)), QLatin1Char('#'), i + 1);
    }
    return QString();
}

namespace {
// Copies the report header data into a school record; the name and address fields stay as they are.
void takeReportData(const GradeDocument &doc, TKVSchule &s)
{
    s.Schuljahr = doc.Schuljahr;
    s.Halbjahr = doc.Halbjahr;
    s.Ort = doc.Ausstellungsort;
    s.Konferenzdatum = ParseDate(doc.Konferenzdatum);
    s.Zeugnisdatum = ParseDate(doc.Ausstellungsdatum);
    s.Unterrichtsbeginn = doc.Unterrichtsbeginn;
    s.Elternsprechtag = doc.Elternsprechtag;
}

void fillPupil(TKVSchueler &s, const GradeTable &table, int row)
{
    s.Clear();
    if (row < 0 || row >= table.rowCount())
        return;
    s.Name = table.text(spName, row);
    s.Vorname = table.text(spVorname, row);
    // an empty "G" cell gives no gender, which the gender groups of texts read as female (as reports do)
    s.Geschlecht = table.text(spGeschlecht, row).left(1);
    s.Geburtsdatum = ParseDate(table.text(spGeburtstag, row));
    s.Geburtsort = table.text(spGeburtsort, row);
    s.Klasse = table.text(spKlasse, row);
    s.Stufe = cellIntValue(table.text(spStufe, row));
}
} // namespace

TKVSchueler GradeDocument::PupilRecordFrom(const GradeTable &table, int row)
{
    TKVSchueler s;
    fillPupil(s, table, row);
    return s;
}

TKVSchueler GradeDocument::PupilRecord(int row) const
{
    return PupilRecordFrom(m_table, row);
}

TKVSchule GradeDocument::SchoolRecord() const
{
    TKVSchule s;
    takeReportData(*this, s);
    return s;
}

void GradeDocument::LoadPupilRecordFrom(const GradeTable &table, int row)
{
    fillPupil(Schueler(), table, row);
}

void GradeDocument::LoadPupilRecord(int row) const
{
    LoadPupilRecordFrom(m_table, row);
}

void GradeDocument::ResetGradeTable()
{
    Schuljahr = SchoolYearText(today());
    Halbjahr = HalfYearOf(today());
    Lehrer.clear();
    SchuleName.clear();
    Ausstellungsdatum.clear();
    Ausstellungsort.clear();
    Elternsprechtag.clear();
    Unterrichtsbeginn.clear();
    Konferenzdatum.clear();
    UnterschriftSL = QStringLiteral("Schulleiterin oder Schulleiter");
    UnterschriftKL = QStringLiteral("Klassenlehrerin oder Klassenlehrer");

    m_table.setFixedRows(0);
    m_table.setFixedCols(0);
    m_table.setSize(PupilColumnCount, FirstPupilRow);
    m_table.clearCells();
    for (int col = 0; col < PupilColumnCount; ++col) {
        m_table.setColWidth(col, GradeTable::DefaultColWidth);
        m_table.setColHidden(col, false);
    }
    for (int row = 0; row < FirstPupilRow; ++row) {
        m_table.setRowHeight(row, GradeTable::DefaultRowHeight);
        m_table.setRowHidden(row, false);
    }
    m_table.setCurrentCell(0, 0);
    for (int col = 0; col < PupilColumnCount; ++col)
        m_table.setText(col, rowFachkuerzel, SchuelerspalteTitle(col));

    ApplyBasicLayout();
    Q_EMIT tableReset();
}

void GradeDocument::ApplyBasicLayout()
{
    if (m_table.colCount() > spKlasse && m_table.rowCount() > rowFachkuerzel)
        m_table.setText(spKlasse, rowFachkuerzel, QStringLiteral("Kl."));
    for (int row = rowFeldname; row <= rowBeschreibung; ++row)
        m_table.setRowHeight(row, 0);
    for (int col : {0, 1, 2, 4, 5, 7, 9, 10, 11})
        m_table.setColWidth(col, 0);
    m_table.applyStandardFixedCounts();
}

void GradeDocument::SyncReportData() const
{
    takeReportData(*this, Schule());
}

void GradeDocument::WriteHeaderCells(const QString &marker, const QString &storedForm)
{
    if (m_table.colCount() < 6 || m_table.rowCount() < 2)
        m_table.setSize(std::max(6, m_table.colCount()), std::max(2, m_table.rowCount()));
    const QChar hash = QLatin1Char('#');
    m_table.setText(0, rowFeldname, marker);
    m_table.setText(1, rowFeldname, Schuljahr);
    m_table.setText(2, rowFeldname, QString::number(Halbjahr));
    m_table.setText(3, rowFeldname,
                    QStringList{headerPart(Ausstellungsdatum), headerPart(Ausstellungsort), headerPart(Elternsprechtag),
                                headerPart(Unterrichtsbeginn), headerPart(Konferenzdatum)}
                        .join(hash));
    m_table.setText(
        4, rowFeldname,
        QStringList{headerPart(Lehrer), headerPart(SchuleName), headerPart(UnterschriftSL), headerPart(UnterschriftKL)}
            .join(hash));
    m_table.setText(5, rowFeldname, storedForm);
}

QString GradeDocument::ReadHeaderCells()
{
    const QChar hash = QLatin1Char('#');
    Schuljahr = m_table.text(1, rowFeldname);
    Halbjahr = cellIntValue(m_table.text(2, rowFeldname));
    const QString dates = m_table.text(3, rowFeldname);
    Ausstellungsdatum = GetField(dates, hash, 1);
    Ausstellungsort = GetField(dates, hash, 2);
    Elternsprechtag = GetField(dates, hash, 3);
    Unterrichtsbeginn = GetField(dates, hash, 4);
    Konferenzdatum = GetField(dates, hash, 5);
    const QString persons = m_table.text(4, rowFeldname);
    Lehrer = GetField(persons, hash, 1);
    SchuleName = GetField(persons, hash, 2);
    UnterschriftSL = GetField(persons, hash, 3);
    UnterschriftKL = GetField(persons, hash, 4);
    return m_table.text(5, rowFeldname);
}

int GradeDocument::FieldKind(int col) const
{
    if (col < 0 || col >= m_table.colCount())
        return 0;
    return cellIntValue(m_table.text(col, rowFeldart));
}

} // namespace kv

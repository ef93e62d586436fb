#pragma once
// GradeDocument: the open grade file without widgets. Owns the grade table (GradeTable) and every document
// value of the main window (report header data, class report form, print options, fillers, the modified
// flag, ...), and offers the cell helpers, pupil lookups, the reset and the grade statistics that every part
// of the program uses. The main window shows it; libraries and tests use it directly.
//
// Layout of the table: header rows 0 Fachkuerzel (title), 1 Feldname (key), 2 Feldart (kind number),
// 3 Beschreibung; pupils from row 4; pupil columns 0..11 (TKVSchuelerspalte); subject columns from 12.
// Every helper checks row and column against the table: out of range reads "" / -1 and writes nothing.
#include "core/GradeTable.h"
#include "core/TKVSchueler.h"
#include "core/TKVSchule.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <initializer_list>

namespace kv {

// The 12 pupil columns.
enum TKVSchuelerspalte : int {
    spSNR = 0,
    spSchulform = 1,
    spStufe = 2,
    spKlasse = 3,
    spName = 4,
    spVorname = 5,
    spSchueler = 6,
    spGeschlecht = 7,
    spGeburtstag = 8,
    spGeburtsort = 9,
    spZ1 = 10,
    spPersonaldaten = 11,
};

// Field kind of a subject/field column (number in header row 2).
enum TKVFeldart : int {
    faZensurPF = 1,
    faZensurWPF = 2,
    faZensurWF = 3,
    faTextfeld = 4,
    faFachname = 5,
    faKurs = 6,
    faInfofeld = 7,
    faFehltage = 8,
    faFehltageUE = 9,
    faFehlstunden = 10,
    faFehlstundenUE = 11,
    faVerspaetungen = 12,
    faVerspaetungenUE = 13,
    faDatenfeld = 14,
    faAnkreuzfeld = 15,
};

// Header rows and fixed positions of the grade table.
enum GradeTableRow : int { rowFachkuerzel = 0, rowFeldname = 1, rowFeldart = 2, rowBeschreibung = 3 };
constexpr int FirstPupilRow = 4;
constexpr int PupilColumnCount = 12;
constexpr int FirstSubjectCol = 12;

// Display name of a field kind ("Zensurenfeld (PF)" .. "Ankreuzfeld"); "" outside 1..15.
QString FeldartName(int kind);
// The 15 names in kind order (the subject dialog offers them; position + 1 is the kind).
QStringList FeldartNames();
// Title of a pupil column as written by the reset ("SNR", ..., " Schüler", ..., "M"); "" outside 0..11.
QString SchuelerspalteTitle(int col);

// Text and mark of one cell; Anmerkung -1 when no column has the key.
struct TKVZellwert
{
    QString Text;
    int Anmerkung = -1;
};

// Left, top, right, bottom of the text-field dialog; all 0 = not yet known.
struct DialogBounds
{
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    bool isKnown() const { return left || top || right || bottom; }
};

class GradeDocument : public QObject
{
    Q_OBJECT
public:
    // Starting values as at program start (school year and half-year of today); the table has 0x0 cells.
    GradeDocument();

    // Whether the table differs from its file. Every change sets it through setModified(); saving and opening
    // clear it. modifiedChanged tells the window caption and the save question.
    bool GradeFileModified() const { return m_modified; }
    void setModified(bool modified = true);

    GradeTable &table() { return m_table; }
    const GradeTable &table() const { return m_table; }

    // ---- Cell helpers (Row < 0 means the current row where noted) ----
    QString GetCell(int col, int row) const;
    void SetCell(int col, int row, const QString &value);
    int GetMark(int col, int row) const;                                // 0 outside the table
    void SetMark(int col, int row, int anmerkung);                      // nothing outside the table
    QString GetCellByLabel(int row, const QString &label) const;        // row < 0: current row
    QString GetCellByKey(int row, const QString &key) const;            // row < 0: current row
    TKVZellwert GetCellAndMarkByKey(int row, const QString &key) const; // row < 0: current row
    // Write into the first column with that title/key; returns the column, or -1 and writes nothing.
    int SetCellByLabel(int row, const QString &label, const QString &value);
    int SetCellByKey(int row, const QString &key, const QString &value);
    // First column from 0 upwards whose title (row 0) / key (row 1) equals the text exactly; -1 when none
    // and for an empty text.
    int FindColumnByLabel(const QString &label) const;
    int FindColumnByKey(const QString &key) const;
    // The same, but only subject columns (12 and up): for imports, which must never hit a pupil column.
    int FindSubjectColumnByLabel(const QString &label) const;
    int FindSubjectColumnByKey(const QString &key) const;
    // First pupil row (4 and below) whose Klasse, Name, Vorname and Geburtstag texts all equal exactly; -1.
    int FindPupilRow(const QString &name, const QString &vorname, const QString &geburtstag,
                     const QString &klasse) const;
    // Keys (row 1) of the scrolling columns in column order, each with "@zeugnis" unless it contains it already.
    void ListFieldKeys(QStringList &list) const;
    QStringList ListFieldKeys() const;
    // The name a new file of this half-year is offered under: "ZONoten_S2009-2010-1", with "_" and the teacher's
    // name when there is one. A slash or backslash in either becomes "-", so that the name stays one file name.
    QString ProposedFileName() const;
    // Part of the "#"-joined personal data (column 11) by name: "Religion", "Staat", "Strasse", "PLZ", "Ort",
    // "Telefon", "Fax", "EMail", "EB1", "EB2"; "" for any other name or a missing part. row < 0: current row.
    QString GetPersonalField(int row, const QString &name) const;
    // The pupil of a row as a record: cleared, then Name, Vorname, Geschlecht, Geburtsdatum, Geburtsort, Klasse
    // and Stufe from the row (a row outside the table gives the cleared record). Reports and text variables
    // take it as a parameter.
    TKVSchueler PupilRecord(int row) const;
    static TKVSchueler PupilRecordFrom(const GradeTable &table, int row);
    // The school and report-run record of this document: what SyncReportData copies into kv::Schule().
    TKVSchule SchoolRecord() const;
    // Fills kv::Schueler() like PupilRecord (the text-field editor reads the current pupil from it).
    void LoadPupilRecord(int row) const;
    static void LoadPupilRecordFrom(const GradeTable &table, int row);
    // The empty table: today's school year and half-year, header data emptied, signature defaults, 4 rows x 12
    // columns with the pupil-column titles, then ApplyBasicLayout and tableReset().
    void ResetGradeTable();
    // The data part of the table layout: title of column 3 "Kl.", rows 1-3 height 0, hidden pupil columns
    // width 0, standard fixed counts. The main window's layout adds fonts and content widths.
    void ApplyBasicLayout();
    // Copies the report header data into kv::Schule().
    void SyncReportData() const;

    // ---- File header (row 1 of columns 0..5) ----
    // Writes marker, Schuljahr, Halbjahr, the five dates, the four persons and the stored class form;
    // a "#" inside a joined value becomes a blank so the fields never shift. Grows the table to 6x2 if needed.
    void WriteHeaderCells(const QString &marker, const QString &storedForm);
    // Reads Schuljahr, Halbjahr, the dates and the persons back; returns the stored class form text of (5, 1)
    // (the caller resolves it against the forms folder). Missing fields give empty values.
    QString ReadHeaderCells();

    // ---- Column and table facts ----
    int FieldKind(int col) const; // number in row 2, 0 when none
    bool IsGradeColumn(int col) const { return FieldKind(col) >= 1 && FieldKind(col) <= 3; }
    int PupilCount() const { return m_table.rowCount() > FirstPupilRow ? m_table.rowCount() - FirstPupilRow : 0; }
    // First column of the row statistics and the field-key list: 11 with more than 12 columns, else the last.
    int FirstScrollingCol() const;

    // ---- Grade statistics (cell values read with cellIntValue; 0 when there is nothing to count) ----
    double ClassAverage(int col) const;
    int ColumnSum(int col) const;
    int NotenAnzahl(int row, int grade) const;
    double Notendurchschnitt(int row) const;
    double NotendurchschnittPFWPF(int row) const;
    double NotendurchschnittDEMAEN(int row) const;
    double NotendurchschnittD3(int row) const;
    double NotendurchschnittGS1(int row) const;
    double NotendurchschnittGS2(int row) const;

    // ---- Document values ----
    int DefaultWidthNote = 35;
    int DefaultWidthText = 50;
    int DefaultWidthFach = 120;
    int DefaultWidthKurs = 50;
    DialogBounds TextfeldDialogBounds;
    int TextfeldZoom = 100;
    bool TextfeldFormatVisible = true;
    QString GradeFilePassword;
    QString Zeugnisformular;
    QString FormularFilter;
    QString ZeugniskopfDatei;
    bool EntwertungLeerfelder = true;
    bool EigenerZeugniskopf = false;
    bool NotenAlsTextDrucken = false;
    bool TextEndeZeichen = false;
    bool Zwischenzeugnis = false;
    bool Zeugniskopie = false;
    QString TextEndeZeichenZ = QStringLiteral("\u2022/\u2022");
    QString LeerfelderNotenZ = QStringLiteral("---");
    QString LeerfelderFachZ = QStringLiteral("------");
    QString LeerfelderTextZ = QStringLiteral("---------");
    bool NotenstufenFarbe = false;
    int FontSizeNoten = 9;
    QString Schuljahr;
    int Halbjahr = 1;
    QString Halbjahr12;
    QString HJ1SJ;
    QString Lehrer;
    QString SchuleName;
    QString UnterschriftKL;
    QString UnterschriftSL;
    QString Ausstellungsort;
    QString Ausstellungsdatum;
    QString Elternsprechtag;
    QString Unterrichtsbeginn;
    QString Konferenzdatum;
    QString Schulname1;
    QString Schulname2;
    QString Schulname3;
    QString Land;
    int AVSVStufenFormat = 3;
    QString AuswahlSchuljahr;
    int AuswahlHalbjahr = 0;
    int AuswahlSpalte = 0;
    QString AuswahlDatenfeld;
    QString AuswahlKlasse;
    QString AuswahlSchulform;
    int AuswahlStufe = 0;

Q_SIGNALS:
    void modifiedChanged(bool modified);
    // ResetGradeTable has laid the table out anew with the basic layout; a window showing the document adds
    // its own (fonts, automatic widths) in reply.
    void tableReset();

private:
    int resolveRow(int row) const { return row < 0 ? m_table.currentRow() : row; }
    double rowAverageByKind(int row, bool includeWF, bool skipDeMaEn) const;
    int eCourseCorrection(int row) const;
    int valueByLabels(int row, std::initializer_list<const char *> labels) const;

    GradeTable m_table;
    bool m_modified = false;
};

} // namespace kv

/*
 * Helpers for the grade-file XML tests: two functions fill a GradeDocument, one with a fixed
 * sample class and one with random content. A third compares two documents cell by cell, then
 * subject column widths, then header values, and returns a description of the first difference, or
 * an empty string when they match. runTool runs an external program and returns its exit code
 * together with its merged output. Both fill functions reset the grade table first and then grow
 * it by inserting columns and rows at the current column and row count.
 */
#include "GradeFileXmlSupport.h"

#include <QProcess>
#include <QStandardPaths>

using namespace kv;

namespace kvtest {

// The first six subjects get fixed keys and field kinds, and later ones get "Note_F<n>" with kind
// 2. Descriptions hold '<', '&', quotes and an umlaut to exercise XML escaping.
void fillSampleClass(GradeDocument &doc, int pupils, int subjects)
{
    doc.ResetGradeTable();
    doc.Schuljahr = QStringLiteral("2009/2010");
    doc.Halbjahr = 2;
    doc.Lehrer = QStringLiteral("Frau Müller");
    doc.Ausstellungsdatum = QStringLiteral("29.01.2010");
    doc.Ausstellungsort = QStringLiteral("Göttingen");
    doc.Elternsprechtag = QStringLiteral("12.02.2010");
    doc.Konferenzdatum = QStringLiteral("20.01.2010");
    doc.Unterrichtsbeginn = QStringLiteral("01.02.2010");
    doc.UnterschriftSL = QStringLiteral("Schulleiter");
    doc.UnterschriftKL = QStringLiteral("Klassenlehrerin");
    doc.Zeugnisformular = QStringLiteral("/forms/Zeugnis NI/A.zoz");
    GradeTable &t = doc.table();
    const char *keys[] = {"Note_DE", "Text_AV", "Fach_WP1", "Kurs_MA", "FTG", "AbschlussKZ"};
    const int kinds[] = {1, 4, 5, 6, 8, 14};
    for (int s = 0; s < subjects; ++s) {
        const int c = t.colCount();
        t.insertCols(c);
        const QString key = s < 6 ? QString::fromLatin1(keys[s]) : QStringLiteral("Note_F%1").arg(s);
        t.setText(c, rowFachkuerzel, QStringLiteral("K%1").arg(s));
        t.setText(c, rowFeldname, key);
        t.setText(c, rowFeldart, QString::number(s < 6 ? kinds[s] : 2));
        t.setText(c, rowBeschreibung, QStringLiteral("Beschreibung <%1> & \"ä\"").arg(s));
        t.setColWidth(c, 30 + s);
    }
    for (int p = 0; p < pupils; ++p) {
        const int r = t.rowCount();
        t.insertRows(r);
        t.setText(spSNR, r, QString::number(100 + p));
        t.setText(spSchulform, r, QStringLiteral("RS"));
        // Stufe cycles through 7, 8 and 9 as p goes 0, 1, 2.
        t.setText(spStufe, r, QString::number(7 + p % 3));
        t.setText(spKlasse, r, QStringLiteral("7a"));
        t.setText(spName, r, QStringLiteral("Müßig%1").arg(p));
        t.setText(spVorname, r, QStringLiteral("Jörg"));
        t.setText(spSchueler, r, QStringLiteral("Müßig%1, Jörg").arg(p));
        t.setText(spGeschlecht, r, p % 2 ? QStringLiteral("W") : QStringLiteral("M"));
        // 1 + p % 9 keeps the day a single digit, so the leading "0" always gives two digits.
        t.setText(spGeburtstag, r, QStringLiteral("0%1.03.1998").arg(1 + p % 9));
        t.setText(spGeburtsort, r, QStringLiteral("Köln"));
        // Only the first pupil gets a per-pupil form, written with a backslash path.
        t.setText(spZ1, r, p == 0 ? QStringLiteral("Zeugnis NI\\B.zoz") : QString());
        t.setText(spPersonaldaten, r,
                  QStringLiteral("##Hauptstr. %1#37073#Göttingen#0551#0552#a@b.de#Eltern 1#Eltern 2").arg(p));
        for (int c = FirstSubjectCol; c < t.colCount(); ++c) {
            // Grades run from 1 to 6. Marks are set where p + c is a multiple of 4: 99 when it is
            // also a multiple of 8, otherwise 1; for example p + c = 4 gives 1 and p + c = 8 gives
            // 99.
            t.setText(c, r, QString::number(1 + (p + c) % 6));
            if ((p + c) % 4 == 0)
                t.setMark(c, r, (p + c) % 8 == 0 ? 99 : 1);
        }
    }
}

void fillRandomTable(GradeDocument &doc, std::mt19937 &rng)
{
    // Pieces chosen to stress encoding: umlauts, XML specials, '#', a quote, the euro sign and
    // CRLF.
    static const QStringList pieces = {QStringLiteral("ä"),  QStringLiteral("Ö"), QStringLiteral("ß"),
                                       QStringLiteral("#"),  QStringLiteral("<"), QStringLiteral("&"),
                                       QStringLiteral(" "),  QStringLiteral("x"), QStringLiteral("2-"),
                                       QStringLiteral("\""), QStringLiteral("€"), QStringLiteral("\r\n")};
    auto text = [&](int maxLen) {
        QString s;
        // Length from 0 to maxLen pieces; maxLen 4 gives rng() % 5, so 0 to 4 pieces.
        const int n = int(rng() % unsigned(maxLen + 1));
        for (int i = 0; i < n; ++i)
            s += pieces.at(int(rng() % unsigned(pieces.size())));
        return s;
    };
    doc.ResetGradeTable();
    doc.Schuljahr = text(4);
    // Halbjahr is 0, 1 or 2.
    doc.Halbjahr = int(rng() % 3);
    doc.Lehrer = text(5);
    doc.Ausstellungsort = text(5);
    doc.UnterschriftKL = text(3);
    GradeTable &t = doc.table();
    const int subjects = int(rng() % 8);
    for (int s = 0; s < subjects; ++s) {
        const int c = t.colCount();
        t.insertCols(c);
        t.setText(c, rowFachkuerzel, text(3));
        t.setText(c, rowFeldname, QStringLiteral("Note_%1").arg(s) + text(2)); // distinct keys
        // Field kind from 1 to 15.
        t.setText(c, rowFeldart, QString::number(1 + rng() % 15));
        t.setText(c, rowBeschreibung, text(6));
        t.setColWidth(c, int(rng() % 200));
    }
    const int pupils = int(rng() % 6);
    for (int p = 0; p < pupils; ++p) {
        const int r = t.rowCount();
        t.insertRows(r);
        t.setText(spSNR, r, text(3));
        t.setText(spName, r, text(4));
        t.setText(spVorname, r, text(4));
        t.setText(spSchueler, r, t.text(spName, r) + QStringLiteral(", ") + t.text(spVorname, r));
        t.setText(spStufe, r, QString::number(rng() % 13));
        t.setText(spKlasse, r, text(2));
        QStringList personal;
        for (int i = 0; i < 10; ++i)
            personal.append(text(3).replace(QLatin1Char('#'), QLatin1Char(' ')));
        t.setText(spPersonaldaten, r, personal.join(QLatin1Char('#')));
        for (int c = FirstSubjectCol; c < t.colCount(); ++c) {
            t.setText(c, r, text(5));
            const unsigned m = rng() % 5;
            // Values 0 and 4 give no mark, so two of the five outcomes leave the cell unmarked.
            t.setMark(c, r, m == 1 ? 1 : m == 2 ? 2 : m == 3 ? 99 : 0);
        }
    }
}

QString compareTables(const GradeDocument &a, const GradeDocument &b)
{
    const GradeTable &x = a.table();
    const GradeTable &y = b.table();
    // The size message gives columns × rows for each side.
    if (x.rowCount() != y.rowCount() || x.colCount() != y.colCount())
        return QStringLiteral("size %1x%2 vs %3x%4")
            .arg(x.colCount())
            .arg(x.rowCount())
            .arg(y.colCount())
            .arg(y.rowCount());
    for (int r = 0; r < x.rowCount(); ++r) {
        for (int c = 0; c < x.colCount(); ++c) {
            if (r == rowFeldname && c < PupilColumnCount)
                continue; // file header cells are not part of the XML document
            if (x.text(c, r) != y.text(c, r) || x.mark(c, r) != y.mark(c, r))
                return QStringLiteral("cell %1,%2: [%3|%4] vs [%5|%6]")
                    .arg(c)
                    .arg(r)
                    .arg(x.text(c, r))
                    .arg(x.mark(c, r))
                    .arg(y.text(c, r))
                    .arg(y.mark(c, r));
        }
    }
    // Widths are compared for subject columns only.
    for (int c = FirstSubjectCol; c < x.colCount(); ++c) {
        if (x.colWidth(c) != y.colWidth(c))
            return QStringLiteral("width of column %1").arg(c);
    }
    // Header values as text in a fixed order; the index in the message refers to this order, with
    // Halbjahr at 1.
    const QStringList va = {a.Schuljahr,       QString::number(a.Halbjahr),
                            a.Lehrer,          a.Ausstellungsdatum,
                            a.Ausstellungsort, a.Elternsprechtag,
                            a.Konferenzdatum,  a.Unterrichtsbeginn,
                            a.UnterschriftSL,  a.UnterschriftKL,
                            a.Zeugnisformular};
    const QStringList vb = {b.Schuljahr,       QString::number(b.Halbjahr),
                            b.Lehrer,          b.Ausstellungsdatum,
                            b.Ausstellungsort, b.Elternsprechtag,
                            b.Konferenzdatum,  b.Unterrichtsbeginn,
                            b.UnterschriftSL,  b.UnterschriftKL,
                            b.Zeugnisformular};
    for (int i = 0; i < va.size(); ++i) {
        if (va[i] != vb[i])
            return QStringLiteral("header value %1: [%2] vs [%3]").arg(i).arg(va[i], vb[i]);
    }
    return {};
}

int runTool(const QString &program, const QStringList &args, QByteArray *out)
{
    QProcess p;
    // stderr is merged into stdout, so out receives both.
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    // A program still running after 60 seconds gives -1.
    if (!p.waitForFinished(60000))
        return -1;
    // out is optional; pass null when the output is not needed.
    if (out)
        *out = p.readAll();
    // A crash also gives -1; otherwise the program's exit code is returned.
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

} // namespace kvtest

#include "ReportTestSupport.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>

namespace reporttest {

QString patternForm(const QString &name)
{
    // The macro is a string literal joined with "/" at compile time, so this only works if it is
    // defined as one.
    return QStringLiteral(KV_PATTERN_FORM_DIR "/") + name;
}

QString patternHeader()
{
    return QStringLiteral(KV_PROGRAM_DIR "/Zeugniskopf/Zeugniskopf_Muster.skv");
}

void fillClass(kv::GradeDocument &doc)
{
    using namespace kv;
    // A subject column: short label, field key, and the field kind written as a number into the
    // kind row.
    struct Col
    {
        const char *label, *key;
        int kind;
    };
    static const Col cols[] = {
        {"DE", "Note_DE", 1},   {"MA", "Note_MA", 1},   {"SU", "Note_SU", 1},     {"EN", "Note_EN", 1},
        {"RE", "Note_RE", 1},   {"SP", "Note_SP", 1},   {"KU", "Note_KU", 1},     {"MU", "Note_MU", 1},
        {"FR", "Note_FR", 2},   {"PH", "Note_PH", 1},   {"CH", "Note_CH", 1},     {"BI", "Note_BI", 1},
        {"EK", "Note_EK", 1},   {"GE", "Note_GE", 1},   {"PO", "Note_PO", 1},     {"IF", "Note_IF", 3},
        {"T-AV", "Text_AV", 4}, {"T-SV", "Text_SV", 4}, {"T-BEM", "Text_BEM", 4}, {"T-DE", "Text_DE", 4},
        {"T-MA", "Text_MA", 4}, {"T-SU", "Text_SU", 4}, {"FTG", "FTG", 8},        {"FTGUE", "FTGUE", 9},
        {"FST", "FST", 10},     {"FSTUE", "FSTUE", 11}, {"K-MA", "Kurs_MA", 6},
    };
    // Counts the table's entries: 27 columns.
    const int n = int(sizeof(cols) / sizeof(cols[0]));
    GradeTable &t = doc.table();
    // The table is wide enough for the pupil columns plus all subject columns, and tall enough for
    // three pupils after the head rows.
    t.setSize(FirstSubjectCol + n, FirstPupilRow + 3);
    for (int c = 0; c < PupilColumnCount; ++c)
        t.setText(c, rowFachkuerzel, SchuelerspalteTitle(c));
    for (int i = 0; i < n; ++i) {
        t.setText(FirstSubjectCol + i, rowFachkuerzel, QString::fromUtf8(cols[i].label));
        t.setText(FirstSubjectCol + i, rowFeldname, QString::fromUtf8(cols[i].key));
        t.setText(FirstSubjectCol + i, rowFeldart, QString::number(cols[i].kind));
    }
    t.applyStandardFixedCounts();
    const char *pupils[3][7] = {
        {"1", "GS", "3", "3a", "Becker", "Anna", "04.05.2016"},
        {"2", "GS", "3", "3a", "Çelik", "Ben", "17.11.2015"},
        {"3", "GS", "3", "3a", "Dorn", "Clara", "30.12.1899"},
    };
    for (int p = 0; p < 3; ++p) {
        const int r = FirstPupilRow + p;
        for (int c = 0; c < 6; ++c)
            t.setText(c, r, QString::fromUtf8(pupils[p][c]));
        t.setText(spGeburtstag, r, QString::fromUtf8(pupils[p][6]));
        t.setText(spGeburtsort, r, QStringLiteral("Musterstadt"));
        // Only the first 16 subject columns, DE to IF, get grades from 1 + (i + p) % 5. For
        // example, the second pupil (p = 1) gets 2 in DE and 1 in RE (i = 4).
        for (int i = 0; i < 16; ++i)
            t.setText(FirstSubjectCol + i, r, QString::number(1 + (i + p) % 5));
        // Text columns are looked up by key instead of by their position in cols.
        t.setText(column(doc, QStringLiteral("Text_AV")), r,
                  QStringLiteral("%1 arbeitet konzentriert und ausdauernd.").arg(QString::fromUtf8(pupils[p][5])));
        t.setText(column(doc, QStringLiteral("Text_SV")), r,
                  QStringLiteral("%1 geht freundlich mit anderen um.").arg(QString::fromUtf8(pupils[p][5])));
        // FTG gets 0, 2 and 4 for the three pupils.
        t.setText(column(doc, QStringLiteral("FTG")), r, QString::number(p * 2));
        t.setText(column(doc, QStringLiteral("FTGUE")), r, QStringLiteral("0"));
    }
    doc.Schulname1 = QStringLiteral("Grundschule am Musterweg");
    doc.Schulname2 = QStringLiteral("Musterstadt");
    doc.Schuljahr = QStringLiteral("2025/2026");
    doc.Halbjahr = 1;
    doc.Ausstellungsort = QStringLiteral("Musterstadt");
    doc.Ausstellungsdatum = QStringLiteral("30.01.2026");
    doc.UnterschriftKL = QStringLiteral("Frau Klein");
    doc.UnterschriftSL = QString();
    doc.NotenAlsTextDrucken = true;
    doc.EntwertungLeerfelder = true;
    t.setCurrentCell(FirstSubjectCol, FirstPupilRow);
}

int column(const kv::GradeDocument &doc, const QString &key)
{
    return doc.FindColumnByKey(key);
}

// Returns standard output, or an empty string if the tool does not finish within 60 seconds,
// crashes or exits non-zero. Callers cannot tell a failure from empty output.
QString run(const QString &program, const QStringList &arguments)
{
    QProcess p;
    p.start(program, arguments);
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

int pdfPages(const QString &pdf)
{
    const QString info = run(QStringLiteral("pdfinfo"), {pdf});
    const auto m = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(info);
    // -1 when pdfinfo failed or printed no Pages line.
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

QString pdfTitle(const QString &pdf)
{
    const QString info = run(QStringLiteral("pdfinfo"), {pdf});
    const auto m = QRegularExpression(QStringLiteral("Title:\\s+(.*)")).match(info);
    return m.hasMatch() ? m.captured(1).trimmed() : QString();
}

QString pdfInfo(const QString &pdf, const QString &key)
{
    const QString info = run(QStringLiteral("pdfinfo"), {pdf});
    const auto m =
        QRegularExpression(QStringLiteral("(?m)^") + QRegularExpression::escape(key) + QStringLiteral(":[ \\t]*(.*)$"))
            .match(info);
    return m.hasMatch() ? m.captured(1).trimmed() : QStringLiteral("<none>");
}

// Collects the standard error of both tools plus a note for a tool that did not finish or exited
// non-zero. An empty result means both tools read the file without a word.
QString pdfToolErrors(const QString &pdf)
{
    QString errors;
    const QList<QStringList> calls = {{QStringLiteral("pdfinfo"), pdf},
                                      {QStringLiteral("pdftotext"), pdf, QStringLiteral("-")}};
    for (const QStringList &call : calls) {
        QProcess p;
        p.start(call.first(), call.mid(1));
        if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit) {
            errors += call.first() + QStringLiteral(" did not finish\n");
            continue;
        }
        errors += QString::fromUtf8(p.readAllStandardError());
        if (p.exitCode() != 0)
            errors += call.first() + QStringLiteral(" exit code %1\n").arg(p.exitCode());
    }
    return errors;
}

bool pdfOffsetsHold(const QString &pdf)
{
    QFile f(pdf);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray b = f.readAll();
    // The last startxref is followed by the byte offset of the final cross-reference table.
    const qsizetype at = b.lastIndexOf("startxref");
    if (at < 0)
        return false;
    // Reads up to 24 bytes after the keyword and takes the first non-empty line as the offset; for
    // example, "\n1234\n%%EOF" gives 1234.
    const qsizetype xref = b.mid(at + 9, 24).trimmed().split('\n').first().trimmed().toLongLong();
    const auto head =
        QRegularExpression(QStringLiteral("^xref\\s+(\\d+)\\s+(\\d+)\\s+")).match(QString::fromLatin1(b.mid(xref, 64)));
    if (xref <= 0 || !head.hasMatch())
        return false;
    const int first = head.captured(1).toInt();
    const int count = head.captured(2).toInt();
    // Entries follow the matched subsection header. Each entry is 20 bytes: a 10-digit offset, a
    // space, a 5-digit generation, a space, a type letter and a two-byte line end, so the type is
    // at index 17.
    const qsizetype entries = xref + head.capturedLength(0);
    for (int k = 0; k < count; ++k) {
        const QByteArray entry = b.mid(entries + 20 * qsizetype(k), 20);
        if (entry.size() != 20)
            return false;
        // Only in-use entries point at objects; free entries are skipped.
        if (entry[17] != 'n')
            continue;
        const qsizetype offset = entry.left(10).toLongLong();
        // Entry k must point at object first + k with generation 0.
        if (!b.mid(offset).startsWith(QByteArray::number(first + k) + " 0 obj"))
            return false;
    }
    // A table with only one entry does not count as holding.
    return count > 1;
}

QString pdfText(const QString &pdf)
{
    // -layout keeps the page's spacing in the text, which callers fold with simplified().
    return run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
}

// Scans the first page in steps of 60 and returns the first hit on a hyperlink object, or a
// default hit when none is found.
kv::wp::WpHit findSelectionText(kv::wp::WpRichText &view)
{
    for (int y = 0; y < 16838; y += 60)
        for (int x = 1134; x < 10772; x += 60) {
            const kv::wp::WpHit h = view.hitTest(0, QPointF(x, y));
            if (h.valid && h.anchor.object() && h.anchor.object()->type == kv::wp::wpobjHyperlink)
                return h;
        }
    return {};
}

} // namespace reporttest

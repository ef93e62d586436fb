// The built-in list templates as the program installs them: each one previews a class of 30 pupils and writes a
// PDF whose text shows the values its columns promise.
#include <gtest/gtest.h>

#include "ListFixture.h"
#include "core/KVFile.h"
#include "core/KVProg.h"
#include "core/KVSettings.h"
#include "core/kvSchule.h"
#include "platform/ui/RecordingUi.h"
#include "report/FrReader.h"
#include "report/FrTextLayout.h"
#include "reports/fPreviewFR.h"
#include "resources/KVResources.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

using namespace kv;

namespace {

const QStringList kListNames = {
    QStringLiteral("Adressenliste"),
    QStringLiteral("Checkliste"),
    QStringLiteral("Erfassungsbogen Schulversäumnisse"),
    QStringLiteral("Klassenbogen 4-Wochenplan"),
    QStringLiteral("Klassenbogen Allgemeine Beurteilung 1-zeilig"),
    QStringLiteral("Klassenbogen Allgemeine Beurteilung 2-zeilig"),
    QStringLiteral("Klassenbogen Beobachtungen-Maßnahmen"),
    QStringLiteral("Klassenbogen Individuelle Lernentwicklung GS Arbeitsverhalten"),
    QStringLiteral("Namensliste Schüler mit Geburtsdatum"),
    QStringLiteral("Namensliste Schüler"),
    QStringLiteral("Schülerbogen Individuelle Lernentwicklung GS Klasse 1-4"),
    QStringLiteral("Schülerdatenblatt (DIN A4 2-fach)"),
    QStringLiteral("Schülerdatenblatt (DIN A5)"),
    QStringLiteral("Schülerliste Fehltage"),
    QStringLiteral("Schülerliste Schulabschlüsse"),
    QStringLiteral("Schülerverzeichnis für Klassenbuch"),
    QStringLiteral("Telefonliste"),
    QStringLiteral("Zensurenliste Notendurchschnitt-Notenverteilung"),
};

struct ListTemplates : ::testing::Test
{
    ListTemplates()
    {
        InitResources();
        listtest::fillClass30(doc);
    }

    // Previews a template (a file, or a built-in one by its resource name) and returns the text of its PDF.
    QString pdfOf(const QString &file, const QString &resource, int *pages = nullptr)
    {
        TfrmPreviewFR preview;
        preview.setAutoLaunch(false);
        ui.clear();
        EXPECT_TRUE(preview.PreviewFormular(QString(), file, resource, &doc, true)) << file.toStdString();
        // the program prints every part of its own lists: no note on what it leaves out
        EXPECT_TRUE(ui.asked().isEmpty()) << file.toStdString() << ": " << ui.texts().join('\n').toStdString();
        EXPECT_TRUE(preview.listMode());
        if (pages)
            *pages = preview.prepared().pageCount();
        const QString pdf = dir.filePath(QStringLiteral("out.pdf"));
        QFile::remove(pdf);
        ui.answerFile(pdf);
        preview.btPDFClick();
        paper = listtest::pdfPaper(pdf);
        if (const QString pictures = qEnvironmentVariable("KV_DIALOG_PICTURES"); !pictures.isEmpty())
            QFile::copy(pdf, QDir(pictures).filePath(QFileInfo(file).completeBaseName() + QStringLiteral(".pdf")));
        return listtest::pdfText(pdf);
    }

    GradeDocument doc;
    QTemporaryDir dir;
    QString paper; // of the last PDF
    RecordingUi ui;
};

} // namespace

TEST_F(ListTemplates, TheArchiveInstallsExactlyTheListsIntoListen)
{
    QByteArray archive;
    ASSERT_TRUE(ReadResource(QStringLiteral("ZIP_ListenAlle"), archive));
    ASSERT_TRUE(InstallListTemplates(dir.path(), archive));
    QStringList installed = QDir(dir.filePath(QStringLiteral("Listen"))).entryList(QDir::Files, QDir::Name);
    QStringList expected;
    for (const QString &name : kListNames)
        expected.append(name + QStringLiteral(".fr3"));
    expected.sort();
    installed.sort();
    EXPECT_EQ(installed, expected);
}

namespace {

// Whether a line shows value: short values (grades, counts, letters) as a cell of their own, longer ones anywhere.
bool shows(const QString &line, const QString &value)
{
    if (value.size() > 3)
        return line.contains(value);
    return line.split(QLatin1Char(' '), Qt::SkipEmptyParts).contains(value);
}

struct Row
{
    QString pupil; // text that finds the pupil's line
    QStringList values;
};

struct Case
{
    QString name;
    QList<Row> rows;
    QStringList anywhere = {};
    int pages = 0; // 0: not checked
};

void checkText(const QString &text, const Case &c)
{
    const QStringList always = {QStringLiteral("Klasse 4b"), QStringLiteral("2025/2026"),
                                QStringLiteral("Grundschule Lindenweg")};
    for (const QString &s : always + c.anywhere)
        EXPECT_TRUE(text.contains(s)) << s.toStdString() << "\n" << text.left(4000).toStdString();
    for (const Row &row : c.rows) {
        const QString line = listtest::lineOf(text, row.pupil);
        for (const QString &v : row.values)
            EXPECT_TRUE(shows(line, v)) << v.toStdString() << " in: " << line.toStdString();
    }
    EXPECT_FALSE(text.contains(QLatin1Char('['))) << "an expression was left unresolved";
}

} // namespace

// For each list a few values of the first pupil (Adler, Anton) and the last one (Zander, Zoe, on a later page of
// the longer lists), each taken from the variable its column is meant to show.
TEST_F(ListTemplates, EachListShowsTheClassInItsColumns)
{
    QByteArray archive;
    ASSERT_TRUE(ReadResource(QStringLiteral("ZIP_ListenAlle"), archive));
    ASSERT_TRUE(InstallListTemplates(dir.path(), archive));
    const QString folder = dir.filePath(QStringLiteral("Listen")) + QLatin1Char('/');
    const QString adler = QStringLiteral("Adler, Anton");
    const QString zander = QStringLiteral("Zander, Zoe");
    const QString teacher = QStringLiteral("Klassenleitung: Frau Klein");
    const QString halfYear = QStringLiteral("1. Halbjahr");
    const QString hsa = GraduationText(QStringLiteral("HSA"));

    const QList<Case> cases = {
        {QStringLiteral("Adressenliste"),
         {{adler,
           {QStringLiteral("Lindenweg 1"), QStringLiteral("31001"), QStringLiteral("0511 4700"),
            QStringLiteral("anton.adler@example.org"), QStringLiteral("Familie Adler")}},
          {zander, {QStringLiteral("Lindenweg 30"), QStringLiteral("31030"), QStringLiteral("0511 4729")}}},
         {teacher, halfYear, QStringLiteral("Seite 1 von 2")}},
        {QStringLiteral("Checkliste"), {{zander, {QStringLiteral("30")}}}, {QStringLiteral("Seite 1 von")}},
        {QStringLiteral("Erfassungsbogen Schulversäumnisse"),
         {{adler, {QStringLiteral("11"), QStringLiteral("100")}},
          {zander, {QStringLiteral("40"), QStringLiteral("129"), QStringLiteral("4")}}},
         {teacher}},
        {QStringLiteral("Klassenbogen 4-Wochenplan"),
         {{zander, {QStringLiteral("30")}}},
         {QStringLiteral("1. Woche"), QStringLiteral("4. Woche")}},
        {QStringLiteral("Klassenbogen Allgemeine Beurteilung 1-zeilig"),
         {{adler, {QStringLiteral("A"), QStringLiteral("E")}}, {zander, {QStringLiteral("E"), QStringLiteral("A")}}},
         {teacher}},
        {QStringLiteral("Klassenbogen Allgemeine Beurteilung 2-zeilig"),
         {{adler, {QStringLiteral("A"), QStringLiteral("E")}}, {zander, {QStringLiteral("30")}}},
         {}},
        {QStringLiteral("Klassenbogen Beobachtungen-Maßnahmen"),
         {{zander, {QStringLiteral("30")}}},
         {QStringLiteral("Maßnahmen")}},
        {QStringLiteral("Klassenbogen Individuelle Lernentwicklung GS Arbeitsverhalten"),
         {{adler, {QStringLiteral("A")}}, {zander, {QStringLiteral("E")}}},
         {QStringLiteral("B = entspricht den Erwartungen")}},
        {QStringLiteral("Namensliste Schüler mit Geburtsdatum"),
         {{QStringLiteral("Adler"),
           {QStringLiteral("Anton"), QStringLiteral("01.02.2015"), QStringLiteral("Hannover")}},
          {QStringLiteral("Zander"), {QStringLiteral("Zoe"), QStringLiteral("02.11.2015"), QStringLiteral("Celle")}}}},
        {QStringLiteral("Namensliste Schüler"),
         {{QStringLiteral("Zander"), {QStringLiteral("Zoe"), QStringLiteral("30")}}}},
        {QStringLiteral("Schülerbogen Individuelle Lernentwicklung GS Klasse 1-4"),
         {},
         {QStringLiteral("Adler, Anton, geboren am 01.02.2015"), QStringLiteral("Zander, Zoe, geboren am 02.11.2015"),
          QStringLiteral("Klasse 4"), QStringLiteral("Sachunterricht")},
         30},
        {QStringLiteral("Schülerdatenblatt (DIN A4 2-fach)"),
         {},
         {QStringLiteral("31030 Hannover"), QStringLiteral("katholisch"), QStringLiteral("Herr Zander"),
          QStringLiteral("0171 129"), QStringLiteral("02.11.2015")},
         15},
        {QStringLiteral("Schülerdatenblatt (DIN A5)"),
         {},
         {QStringLiteral("Lindenweg 1"), QStringLiteral("anton.adler@example.org"), QStringLiteral("0171 100"),
          QStringLiteral("evangelisch")},
         30},
        {QStringLiteral("Schülerliste Fehltage"),
         {{adler, {QStringLiteral("11"), QStringLiteral("0"), QStringLiteral("100")}},
          {zander, {QStringLiteral("40"), QStringLiteral("1"), QStringLiteral("129"), QStringLiteral("4")}}},
         {teacher}},
        {QStringLiteral("Schülerliste Schulabschlüsse"),
         {{adler, {QStringLiteral("HSA"), QStringLiteral("3,0")}},
          {QStringLiteral("Bauer, Berta"), {QStringLiteral("RSA")}}},
         {hsa}},
        {QStringLiteral("Schülerverzeichnis für Klassenbuch"),
         {{QStringLiteral("Zander"),
           {QStringLiteral("Lindenweg 30, 31030 Hannover"), QStringLiteral("0511 4729"),
            QStringLiteral("Familie Zander"), QStringLiteral("02.11.2015")}}}},
        {QStringLiteral("Telefonliste"),
         {{adler,
           {QStringLiteral("0511 4700"), QStringLiteral("Familie Adler"), QStringLiteral("anton.adler@example.org")}}}},
        {QStringLiteral("Zensurenliste Notendurchschnitt-Notenverteilung"),
         {{adler, {QStringLiteral("3,0"), QStringLiteral("1")}},
          {zander, {QStringLiteral("3,2"), QStringLiteral("3,0")}}},
         {QStringLiteral("Anzahl der Noten")}},
    };
    ASSERT_EQ(cases.size(), kListNames.size());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        int pageCount = 0;
        const QString text = pdfOf(folder + c.name + QStringLiteral(".fr3"), QString(), &pageCount);
        if (c.pages) {
            EXPECT_EQ(pageCount, c.pages);
        }
        const bool wide =
            c.name.startsWith(QStringLiteral("Klassenbogen")) || c.name.contains(QStringLiteral("Adressenliste")) ||
            c.name.contains(QStringLiteral("Schulversäumnisse")) || c.name.contains(QStringLiteral("Klassenbuch")) ||
            c.name.contains(QStringLiteral("Notenverteilung"));
        const QString expectedPaper = c.name.contains(QStringLiteral("A5")) ? QStringLiteral("420 x 595 pts (A5)")
                                      : wide                                ? QStringLiteral("842 x 595 pts (A4)")
                                                                            : QStringLiteral("595 x 842 pts (A4)");
        EXPECT_EQ(paper, expectedPaper);
        // every list names the half-year it belongs to, the pupil sheets included
        EXPECT_TRUE(text.contains(halfYear)) << "no half-year in the title";
        checkText(text, c);
    }
}

// The single-subject lists are built in; they show the column the command chose.
TEST_F(ListTemplates, SingleSubjectListsShowTheChosenColumn)
{
    const struct
    {
        const char *key, *resource;
        QString adler, zander;
    } cases[] = {
        {"Note_MA", "FR3_ZensurenlisteEinzelfachNoten", QStringLiteral("2"), QStringLiteral("1")},
        {"Text_DE", "FR3_ZensurenlisteEinzelfachText", QStringLiteral("Anton liest flüssig"),
         QStringLiteral("Zoe liest flüssig")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.resource);
        const int col = listtest::column(doc, QString::fromLatin1(c.key));
        doc.AuswahlSpalte = col;
        doc.AuswahlDatenfeld = doc.table().text(col, rowFachkuerzel);
        doc.AuswahlSchuljahr = QStringLiteral("2025/2026");
        doc.AuswahlHalbjahr = 2;
        const QString text = pdfOf(QString(), QString::fromLatin1(c.resource));
        EXPECT_TRUE(text.contains(doc.AuswahlDatenfeld + QStringLiteral(" – Klasse 4b"))) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("Schuljahr 2025/2026, 2. Halbjahr")));
        EXPECT_TRUE(shows(listtest::lineOf(text, QStringLiteral("Adler, Anton")), c.adler));
        EXPECT_TRUE(shows(listtest::lineOf(text, QStringLiteral("Zander, Zoe")), c.zander));
        EXPECT_FALSE(text.contains(QLatin1Char('[')));
    }
}

// The fixed texts of the lists (column titles, captions) break between words only: no word is wider than its box.
TEST_F(ListTemplates, FixedTextsBreakOnlyBetweenWords)
{
    QByteArray archive;
    ASSERT_TRUE(ReadResource(QStringLiteral("ZIP_ListenAlle"), archive));
    ASSERT_TRUE(InstallListTemplates(dir.path(), archive));
    const QDir folder(dir.filePath(QStringLiteral("Listen")));
    QStringList files;
    for (const QString &name : folder.entryList({QStringLiteral("*.fr3")}, QDir::Files))
        files.append(folder.filePath(name));
    for (const char *builtIn : {":/dbdata/FR3_ZensurenlisteEinzelfachNoten", ":/dbdata/FR3_ZensurenlisteEinzelfachText"})
        files.append(QString::fromLatin1(builtIn));
    for (const QString &file : files) {
        SCOPED_TRACE(file.toStdString());
        QFile in(file);
        ASSERT_TRUE(in.open(QIODevice::ReadOnly));
        const report::FrReader::Result read = report::FrReader::read(in.readAll());
        ASSERT_TRUE(read.ok());
        for (const report::FrPage &page : read.report.pages)
            for (const report::FrBand &band : page.bands)
                for (const report::FrObject &o : band.objects) {
                    if (o.kind != report::FrObject::Kind::Memo || !o.wordWrap || o.text.contains(QLatin1Char('[')))
                        continue;
                    const bool sideways = o.rotation == 90 || o.rotation == 270;
                    const double room = (sideways ? o.rect.height() : o.rect.width()) - 2 * o.gapX;
                    for (const QString &word : o.text.split(QRegularExpression(QStringLiteral("\\s+")),
                                                            Qt::SkipEmptyParts))
                        EXPECT_LE(report::FrTextLayout::measure(o, word, 1e6).width(), room)
                            << o.name.toStdString() << ": " << word.toStdString();
                }
    }
}

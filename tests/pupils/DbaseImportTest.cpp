// Pupils from dBase tables: the field-name table, the class filter, placing a pupil found again without emptying
// what the table does not carry, deleted records, stopping, and the dialog with its summary window.
#include "ModalHelper.h"
#include "PupilFixture.h"
#include "TestSupport.h"
#include "WidgetInput.h"

#include "exchange/DbasePupilImport.h"
#include "exchange/fImportDBase.h"
#include "exchange/fImportMessage.h"
#include "platform/ui/RecordingUi.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QTemporaryDir>

using namespace kv;
using pupiltest::dbfTable;
using pupiltest::makeClass;
using pupiltest::pupilRow;

namespace {

struct RecordCase
{
    const char *what;
    QStringList fields;
    QStringList values;
    bool imported;
    // expected name|first name|class|level|gender|birth|place|personal data
    const char *expected;
};

TEST(DbaseImport, FieldNameTable)
{
    const RecordCase cases[] = {
        {"NACHNAME is read after NAME",
         {"NAME", "NACHNAME", "VORNAME"},
         {"Meier", "Schulz", "Anna"},
         true,
         "Schulz|Anna|||M||-|-"},
        {"name prefix", {"NAMENSPRAE", "ZUNAME", "VORNAME"}, {"von", "Bergen", "Jan"}, true, "von Bergen|Jan|||M||-|-"},
        {"gender word, level from the class",
         {"Name", "Vorname", "Sex", "Klasse"},
         {"A", "B", "weiblich", "10b"},
         true,
         "A|B|10b|10|W||-|-"},
        {"a class without a number gives no level",
         {"Name", "Vorname", "Klasse"},
         {"A", "B", "Sonne"},
         true,
         "A|B|Sonne||M||-|-"},
        {"level field wins over the class",
         {"Name", "Vorname", "Klasse", "Stufe"},
         {"A", "B", "10b", "7"},
         true,
         "A|B|10b|7|M||-|-"},
        {"area code joins the telephone",
         {"Name", "Vorname", "VORWAHL", "TELEFON"},
         {"A", "B", "0511", "123456"},
         true,
         "A|B|||M||-|#####0511-123456####"},
        {"empty area code",
         {"Name", "Vorname", "VORWAHL", "TELEFON"},
         {"A", "B", "", "123456"},
         true,
         "A|B|||M||-|#####123456####"},
        {"birth date as date field and place",
         {"Name", "Vorname", "Gebdatum:D", "GEB_ORT"},
         {"A", "B", "19971005", "Hameln"},
         true,
         "A|B|||M|05.10.1997|Hameln|-"},
        {"birth date as text",
         {"Name", "Vorname", "GEBURTSTAG"},
         {"A", "B", "5.10.1997"},
         true,
         "A|B|||M|05.10.1997|-|-"},
        {"birth date as the digits of a date field in a character field",
         {"Name", "Vorname", "GEBURTSDAT"},
         {"A", "B", "19971005"},
         true,
         "A|B|||M|05.10.1997|-|-"},
        {"religion, address and guardians",
         {"Name", "Vorname", "Konfession", "STRASSE", "PLZ", "ORT", "EMAIL", "EB1Name", "EB1Vorname", "EB2Name"},
         {"A", "B", "evangelisch", "Weg 1", "30159", "Hannover", "a@b.de", "Meier", "Udo", "Kunz"},
         true,
         "A|B|||M||-|EV##Weg 1#30159#Hannover###a@b.de#Udo Meier# Kunz"},
        {"no first name", {"Name", "Vorname"}, {"A", ""}, false, ""},
        {"no name field", {"Vorname", "Klasse"}, {"B", "5a"}, false, ""},
    };
    for (const RecordCase &c : cases) {
        const DbfReader t = dbfTable(c.fields, {c.values});
        PupilMasterData p;
        ASSERT_EQ(DbasePupilImport::readRecord(t, 0, DbasePupilImport::allClasses(), p), c.imported) << c.what;
        if (!c.imported)
            continue;
        QStringList personal;
        bool any = false;
        for (const auto &part : p.personal) {
            personal.append(part.value_or(QString()));
            any = any || part.has_value();
        }
        const QString got = QStringList{p.name,
                                        p.vorname,
                                        p.klasse,
                                        p.stufe.value_or(QStringLiteral("-")),
                                        p.geschlecht.value_or(QStringLiteral("-")),
                                        p.geburtstag.value_or(QString()),
                                        p.geburtsort.value_or(QStringLiteral("-")),
                                        any ? personal.join(QLatin1Char('#')) : QStringLiteral("-")}
                                .join(QLatin1Char('|'));
        EXPECT_EQ(got, QString::fromUtf8(c.expected)) << c.what;
    }
}

TEST(DbaseImport, ClassFilterIsExact)
{
    const DbfReader t = dbfTable({"Name", "Vorname", "Klasse"},
                                 {{"A", "a", "5a"}, {"B", "b", "5b"}, {"C", "c", "5A"}, {"D", "d", "5a"}});
    EXPECT_EQ(DbasePupilImport::classes(t), (QStringList{"5a", "5b"}));
    GradeDocument doc;
    makeClass(doc);
    const PupilImportResult r = DbasePupilImport::run(doc, t, QStringLiteral("5a"));
    EXPECT_EQ(r.inserted, 2);
    EXPECT_EQ(r.log, (QStringList{"a A:", "  - Schülerdaten neu eingefügt", "*** Datenfehler ***",
                                  "*** Datenfehler ***", "d D:", "  - Schülerdaten neu eingefügt"}));
    EXPECT_EQ(doc.PupilCount(), 2);
}

TEST(DbaseImport, SecondImportFindsEveryoneAndEmptiesNothing)
{
    const DbfReader t = dbfTable(
        {"Name", "Vorname", "Klasse", "Gebdatum:D", "ORT", "EB1Name"},
        {{" Abel ", "Anna", "5a", "20110503", "Celle#Nord", "Abel"}, {"Brandt", "Ben", "5a", "", "Peine", ""}});
    GradeDocument doc;
    makeClass(doc);
    doc.Zeugnisformular = QStringLiteral("/forms/NI/ZNI Zeugnis GS 3-4.kvt");
    const PupilImportResult first = DbasePupilImport::run(doc, t, DbasePupilImport::allClasses());
    EXPECT_EQ(first.inserted, 2);
    EXPECT_TRUE(doc.GradeFileModified());
    EXPECT_EQ(pupilRow(doc, 4), QStringLiteral("||5|5a|Abel|Anna|Abel, Anna|M|03.05.2011|||####Celle Nord#### Abel#"));
    EXPECT_EQ(doc.table().text(13, 4), QStringLiteral("Englisch"));

    // what the teacher added and what the table does not carry survives a second import
    GradeTable &g = doc.table();
    for (int row : {4, 5}) {
        g.setText(spSNR, row, QStringLiteral("17"));
        g.setText(spSchulform, row, QStringLiteral("GS"));
        g.setText(spZ1, row, QStringLiteral("eigen.kvt"));
        g.setText(12, row, QStringLiteral("2"));
    }
    g.setText(spPersonaldaten, 5, QStringLiteral("RK#DE#Weg 2#31224#Alt####Vater Brandt#"));
    g.setText(spGeschlecht, 5, QStringLiteral("W")); // the table has no gender: the "M" of new pupils stays theirs
    doc.setModified(false);

    const PupilImportResult second = DbasePupilImport::run(doc, t, DbasePupilImport::allClasses());
    EXPECT_EQ(second.inserted, 0);
    EXPECT_EQ(second.found, 2);
    EXPECT_EQ(doc.PupilCount(), 2);
    EXPECT_EQ(second.log.count(QStringLiteral("  - Schülerdaten bereits vorhanden")), 2);
    EXPECT_EQ(pupilRow(doc, 5),
              QStringLiteral("17|GS|5|5a|Brandt|Ben|Brandt, Ben|W|||eigen.kvt|RK#DE#Weg 2#31224#Peine#### #"));
    EXPECT_EQ(g.text(12, 5), QStringLiteral("2"));
    EXPECT_TRUE(doc.GradeFileModified());
}

// A gender field left empty: a new pupil is "W" as GenderFromWord gives; a pupil found again keeps the gender the
// teacher set, while a filled field still changes it.
TEST(DbaseImport, EmptyGenderFieldKeepsTheGenderOfAPupilFoundAgain)
{
    const DbfReader t = dbfTable({"Name", "Vorname", "Klasse", "Geschlecht"},
                                 {{"Abel", "Anna", "5a", "weiblich"}, {"Brandt", "Ben", "5a", ""}});
    GradeDocument doc;
    makeClass(doc);
    DbasePupilImport::run(doc, t, DbasePupilImport::allClasses());
    EXPECT_EQ(doc.table().text(spGeschlecht, 5), QStringLiteral("W"));
    doc.table().setText(spGeschlecht, 4, QStringLiteral("M"));
    doc.table().setText(spGeschlecht, 5, QStringLiteral("M"));
    EXPECT_EQ(DbasePupilImport::run(doc, t, DbasePupilImport::allClasses()).found, 2);
    EXPECT_EQ(doc.table().text(spGeschlecht, 4), QStringLiteral("W"));
    EXPECT_EQ(doc.table().text(spGeschlecht, 5), QStringLiteral("M"));
}

// A class name without a level ("Q1") and no level field: a new pupil's level stays empty, a pupil found again
// keeps the level the teacher gave.
TEST(DbaseImport, NoLevelInTableOrClassKeepsTheLevel)
{
    const DbfReader t = dbfTable({"Name", "Vorname", "Klasse"}, {{"Abel", "Anna", "Q1"}});
    GradeDocument doc;
    makeClass(doc);
    DbasePupilImport::run(doc, t, DbasePupilImport::allClasses());
    EXPECT_EQ(pupilRow(doc, 4), QStringLiteral("|||Q1|Abel|Anna|Abel, Anna|M||||"));
    doc.table().setText(spStufe, 4, QStringLiteral("11"));
    doc.table().setText(spGeschlecht, 4, QStringLiteral("W"));
    EXPECT_EQ(DbasePupilImport::run(doc, t, DbasePupilImport::allClasses()).found, 1);
    EXPECT_EQ(pupilRow(doc, 4), QStringLiteral("||11|Q1|Abel|Anna|Abel, Anna|W||||"));
}

TEST(DbaseImport, DeletedRecordsAreSkippedAndStopEndsTheRun)
{
    DbfWriter w({{QStringLiteral("Name"), 'C', 10, 0}, {QStringLiteral("Vorname"), 'C', 10, 0}});
    for (const char *n : {"Abel", "Brandt", "Cohn", "Dorn"})
        w.addRecord({QString::fromLatin1(n), QStringLiteral("X")});
    QByteArray bytes = w.bytes();
    bytes[32 + 2 * 32 + 1 + 1 * 21] = '*'; // Brandt is deleted
    DbfReader t;
    ASSERT_TRUE(t.load(bytes));

    GradeDocument doc;
    makeClass(doc);
    EXPECT_EQ(DbasePupilImport::run(doc, t, DbasePupilImport::allClasses()).inserted, 3);
    EXPECT_EQ(doc.FindPupilRow(QStringLiteral("Brandt"), QStringLiteral("X"), QString(), QString()), -1);

    makeClass(doc);
    int asked = 0;
    const PupilImportResult r =
        DbasePupilImport::run(doc, t, DbasePupilImport::allClasses(), [&] { return ++asked == 2; });
    EXPECT_EQ(r.inserted, 2);
    EXPECT_EQ(doc.PupilCount(), 2);
}

// Tables written by Python's dbf package in both code pages, with the office programs' field names and a deleted
// record.
TEST(DbaseImport, TablesFromPythonInBothCodePages)
{
    for (const char *cp : {"cp850", "cp1252"}) {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("sv.dbf"));
        pupiltest::python(QStringLiteral(R"(
import dbf, datetime, sys
t = dbf.Table(sys.argv[1], 'ZUNAME C(30); VORNAME C(30); GEBURTSDAT D; GESCHLECHT C(1); KLASSE C(6); '
              'STUFE N(2,0); GEBORT C(30); KONF C(10)', codepage=sys.argv[2], dbf_type='db3')
t.open(dbf.READ_WRITE)
t.append(('Größer', 'Jürgen', datetime.date(2010, 2, 1), 'm', '6b', 6, 'Lüneburg', 'rk'))
t.append(('Gelöscht', 'Egon', None, 'm', '9z', 9, '', ''))
dbf.delete(t[-1])
t.append(('Özdemir', 'Ülkü', None, 'w', '6b', 0, '', ''))
t.close()
)"),
                          {path, QLatin1String(cp)});
        DbfReader table;
        ASSERT_TRUE(table.loadFile(path)) << cp;
        table.setCodePage(QLatin1String(cp) == QLatin1String("cp850") ? CodePage::Cp850 : CodePage::Windows1252);
        // the class of the deleted record alone is offered nowhere
        EXPECT_EQ(DbasePupilImport::classes(table), QStringList{QStringLiteral("6b")}) << cp;
        GradeDocument doc;
        makeClass(doc);
        const PupilImportResult r = DbasePupilImport::run(doc, table, QStringLiteral("6b"));
        EXPECT_EQ(r.inserted, 2) << cp;
        EXPECT_EQ(pupilRow(doc, 4),
                  QStringLiteral("||6|6b|Größer|Jürgen|Größer, Jürgen|M|01.02.2010|Lüneburg||RK#########"))
            << cp;
        EXPECT_EQ(pupilRow(doc, 5), QStringLiteral("||6|6b|Özdemir|Ülkü|Özdemir, Ülkü|W||||#########")) << cp;
        EXPECT_EQ(DbasePupilImport::run(doc, table, QStringLiteral("6b")).found, 2) << cp;
    }
}

TEST(DbaseImportDialog, ChooseClassImportAndSummary)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("schule.dbf"));
    DbfWriter w({{QStringLiteral("NAME"), 'C', 20, 0},
                 {QStringLiteral("VORNAME"), 'C', 20, 0},
                 {QStringLiteral("KLASSE"), 'C', 5, 0}},
                0x03, CodePage::Windows1252);
    w.addRecord({QStringLiteral("Jäger"), QStringLiteral("Jörn"), QStringLiteral("7c")});
    w.addRecord({QStringLiteral("Kurz"), QStringLiteral("Karl"), QStringLiteral("8a")});
    ASSERT_TRUE(kvtest::writeFile(path, w.bytes()));

    RecordingUi ui;
    ui.answerFile(path);
    GradeDocument doc;
    makeClass(doc);
    QString summary;
    QStringList log;
    QStringList classes;
    QString shownFile;
    kvtest::onNextModal<TfrmImportDBase>([&](TfrmImportDBase *d) {
        EXPECT_FALSE(d->btImport->isEnabled());
        d->btImportFile->click();
        shownFile = d->lbImportFile->text();
        for (int i = 0; i < d->cbKlasse->count(); ++i)
            classes.append(d->cbKlasse->itemText(i));
        d->cbKlasse->setCurrentText(QStringLiteral("7c"));
        d->cbZeichensatz->setCurrentIndex(1);
        kvtest::onNextModal<TfrmImportMessage>([&](TfrmImportMessage *m) {
            summary = m->lbMeldung->text();
            for (int i = 0; i < m->lbProtokoll->count(); ++i)
                log.append(m->lbProtokoll->item(i)->text());
            m->btnOK->click();
        });
        d->btImport->click();
        d->btOK->click();
    });
    TfrmImportDBase dialog;
    EXPECT_TRUE(dialog.Execute(doc));
    EXPECT_EQ(shownFile, QStringLiteral("schule.dbf"));
    EXPECT_EQ(classes, (QStringList{"<alle>", "7c", "8a"}));
    EXPECT_EQ(summary, QStringLiteral("Datenübernahme aus dBase-Datei abgeschlossen.\n\nSchüler eingefügt: 1\n"
                                      "Schüler bereits vorhanden: 0"));
    EXPECT_EQ(log, (QStringList{"Jörn Jäger:", "  - Schülerdaten neu eingefügt", "*** Datenfehler ***"}));
    EXPECT_EQ(ui.beeps(), 1);
}

TEST(DbaseImportDialog, BrokenTableIsReportedAndEscStopsAnImport)
{
    QTemporaryDir dir;
    const QString broken = dir.filePath(QStringLiteral("kaputt.dbf"));
    ASSERT_TRUE(kvtest::writeFile(broken, QByteArray("keine Tabelle")));
    const QString good = dir.filePath(QStringLiteral("gut.dbf"));
    DbfWriter w({{QStringLiteral("NAME"), 'C', 20, 0}, {QStringLiteral("VORNAME"), 'C', 20, 0}});
    for (int i = 0; i < 5; ++i)
        w.addRecord({QStringLiteral("Name%1").arg(i), QStringLiteral("V")});
    ASSERT_TRUE(kvtest::writeFile(good, w.bytes()));

    RecordingUi ui;
    ui.answerFile(broken);
    ui.answer(ResultOk);
    ui.answerFile(good);
    GradeDocument doc;
    makeClass(doc);
    QStringList summaries;
    const auto takeSummary = [&](TfrmImportMessage *m) {
        summaries.append(m->lbMeldung->text());
        m->btnOK->click();
    };
    kvtest::onNextModal<TfrmImportDBase>([&](TfrmImportDBase *d) {
        d->btImportFile->click();
        kvtest::onNextModal<TfrmImportMessage>(takeSummary);
        d->btImport->click();
        d->btImportFile->click();
        kvtest::onNextModal<TfrmImportMessage>(takeSummary);
        // an Esc waiting in the queue stops the import after its first pupil
        QApplication::postEvent(d, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
        d->btImport->click();
        d->reject();
    });
    TfrmImportDBase dialog;
    EXPECT_FALSE(dialog.Execute(doc));
    ASSERT_EQ(summaries.size(), 2);
    EXPECT_TRUE(summaries[0].startsWith(QStringLiteral("Datenübernahme aus dBase-Datei fehlgeschlagen")));
    EXPECT_TRUE(ui.wasAsked(QStringLiteral("Fehler beim Einlesen der Daten.")));
    EXPECT_TRUE(summaries[1].contains(QStringLiteral("Schüler eingefügt: 1\n")));
    EXPECT_EQ(doc.PupilCount(), 1);
}

// Clicks and keys that arrive while the records are read do nothing: a click on "dBase-Datei auswählen" waiting
// in the queue read the second table in the middle of the first one's import, which then went on with the other
// table's records. Afterwards the keyboard is on "Daten einlesen" again, not on "dBase-Datei auswählen".
TEST(DbaseImportDialog, InputDuringTheImportIsNotTaken)
{
    QTemporaryDir dir;
    const auto table = [&](const QString &name, const QString &prefix) {
        const QString path = dir.filePath(name);
        DbfWriter w({{QStringLiteral("NAME"), 'C', 20, 0}, {QStringLiteral("VORNAME"), 'C', 20, 0}});
        for (int i = 0; i < 4; ++i)
            w.addRecord({prefix + QString::number(i), QStringLiteral("V")});
        EXPECT_TRUE(kvtest::writeFile(path, w.bytes()));
        return path;
    };
    const QString first = table(QStringLiteral("erste.dbf"), QStringLiteral("Erst"));
    const QString second = table(QStringLiteral("zweite.dbf"), QStringLiteral("Zweit"));

    RecordingUi ui;
    ui.answerFile(first);
    ui.answerFile(second);
    GradeDocument doc;
    makeClass(doc);
    QStringList log;
    QString shownFile;
    QWidget *focusAfter = nullptr;
    QWidget *importButton = nullptr;
    kvtest::onNextModal<TfrmImportDBase>([&](TfrmImportDBase *d) {
        importButton = d->btImport;
        d->btImportFile->click();
        kvtest::onNextModal<TfrmImportMessage>([&](TfrmImportMessage *m) {
            for (int i = 0; i < m->lbProtokoll->count(); ++i)
                log.append(m->lbProtokoll->item(i)->text());
            m->btnOK->click();
        });
        const QPoint at = d->btImportFile->rect().center();
        const QPointF global = d->btImportFile->mapToGlobal(QPointF(at));
        QApplication::postEvent(d->btImportFile, new QMouseEvent(QEvent::MouseButtonPress, QPointF(at), global,
                                                                 Qt::LeftButton, Qt::LeftButton, Qt::NoModifier));
        QApplication::postEvent(d->btImportFile, new QMouseEvent(QEvent::MouseButtonRelease, QPointF(at), global,
                                                                 Qt::LeftButton, Qt::NoButton, Qt::NoModifier));
        // started with a click, as the mouse gives it (the press takes the keyboard to the button): the keyboard
        // stays on "Daten einlesen" afterwards
        d->btImport->setFocus(Qt::MouseFocusReason);
        kvtest::mouseClick(d->btImport, Qt::LeftButton, {}, d->btImport->rect().center());
        shownFile = d->lbImportFile->text();
        focusAfter = d->focusWidget();
        d->btOK->click();
    });
    TfrmImportDBase dialog;
    EXPECT_TRUE(dialog.Execute(doc));
    EXPECT_EQ(shownFile, QStringLiteral("erste.dbf"));
    EXPECT_EQ(
        log, (QStringList{"V Erst0:", "  - Schülerdaten neu eingefügt", "V Erst1:", "  - Schülerdaten neu eingefügt",
                          "V Erst2:", "  - Schülerdaten neu eingefügt", "V Erst3:", "  - Schülerdaten neu eingefügt"}));
    EXPECT_EQ(doc.PupilCount(), 4);
    EXPECT_EQ(focusAfter, importButton) << (focusAfter ? focusAfter->objectName().toStdString() : "none");
}

} // namespace

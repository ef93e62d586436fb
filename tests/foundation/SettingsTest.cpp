// Reading and writing the program settings in both stores, first-run folders and the list templates.
#include "core/GradeDocument.h"
#include "core/KVFile.h"
#include "core/KVProg.h"
#include "core/KVSettings.h"
#include "core/KVStartup.h"
#include "core/Kvdate.h"
#include "platform/settings/IniStore.h"
#include "platform/settings/RegistryStore.h"
#include "platform/ui/RecordingUi.h"
#include "platform/ui/WindowPlacement.h"
#include "platform/zip/ZipWriter.h"

#include "FoundationSupport.h"
#include "TestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>

using namespace kv;

namespace {

// Builds a zip in memory in which every name holds the same minimal report XML. The EXPECT flags a
// failed write in the test that calls it.
QByteArray listArchive(const QStringList &names)
{
    ZipWriter w;
    for (const QString &n : names)
        w.addEntry(n, "<?xml version=\"1.0\"?><TfrxReport/>");
    QByteArray out;
    EXPECT_TRUE(w.write(out));
    return out;
}

// Installs an archive of list templates for the current scope and installs an empty one again on
// leaving, so later tests do not see it.
struct ArchiveScope
{
    explicit ArchiveScope(const QByteArray &a) { SetListTemplateArchive(a); }
    ~ArchiveScope() { SetListTemplateArchive(QByteArray()); }
};

} // namespace

TEST(Settings, FirstRunDefaultsFoldersAndListTemplates)
{
    kvtest::ProgScope scope;
    // The last entry climbs out of the target folder and must not be extracted.
    ArchiveScope archive(listArchive({"Listen/Adressenliste.fr3", "Listen/Telefonliste.fr3",
                                      "Listen/Schülerliste Fehltage.fr3", "../Ausbruch.fr3"}));
    GradeDocument doc;
    // Values other than the first-run defaults, so the checks below show that LoadSettings
    // replaced them.
    doc.Schulname1 = QStringLiteral("vorher");
    doc.FontSizeNoten = 20;
    doc.TextfeldFormatVisible = false;
    InitProgramDir();
    // ProgramPath ends with a slash.
    EXPECT_EQ(Prog().ProgramPath, scope.programDir() + QLatin1Char('/'));
    // A previous run of another test may have left the forms folder; the first run starts without it.
    QDir(Prog().DefaultDataDir() + QStringLiteral("Formulare")).removeRecursively();
    LoadSettings(doc);

    // On a first run the school names are placeholder texts, except the third line, which is
    // empty.
    EXPECT_EQ(doc.Schulname1, QStringLiteral("<Schulname1>"));
    EXPECT_EQ(doc.Schulname2, QStringLiteral("<Schulname2>"));
    EXPECT_EQ(doc.Schulname3, QString());
    EXPECT_TRUE(doc.EntwertungLeerfelder);
    EXPECT_FALSE(doc.EigenerZeugniskopf);
    EXPECT_EQ(doc.TextEndeZeichenZ, QStringLiteral("\u2022/\u2022"));
    EXPECT_EQ(doc.LeerfelderNotenZ, QStringLiteral("---"));
    EXPECT_EQ(doc.LeerfelderFachZ, QStringLiteral("------"));
    EXPECT_EQ(doc.LeerfelderTextZ, QStringLiteral("---------"));
    EXPECT_EQ(doc.FontSizeNoten, 9);
    EXPECT_EQ(doc.TextfeldZoom, 100);
    EXPECT_EQ(doc.AVSVStufenFormat, 3);
    EXPECT_TRUE(doc.TextfeldFormatVisible);
    EXPECT_TRUE(Prog().LastFile.isEmpty());
    EXPECT_FALSE(isDateSet(Prog().DatumLUCHK));

    // Without portable mode, data goes below the user's documents folder and forms below the
    // application-data folder, each under a fixed vendor and product path.
    EXPECT_EQ(Prog().DataDir(), DocumentsFolder() + QStringLiteral("/Kuvel Software/KVX Zensoria light/"));
    EXPECT_EQ(Prog().FormsDir(), AppDataFolder() + QStringLiteral("/Kuvel Software/KVX Zensoria light/Formulare/"));
    EXPECT_TRUE(QFileInfo(Prog().DataDir()).isDir());
    const QString lists = Prog().FormsDir() + QStringLiteral("Listen/");
    QStringList names = QDir(lists).entryList(QDir::Files, QDir::Name);
    // Entry names sorted by name; only the three "Listen/" entries arrive, and the escaping entry
    // is not among them.
    EXPECT_EQ(names, QStringList({"Adressenliste.fr3", "Schülerliste Fehltage.fr3", "Telefonliste.fr3"}));
    // The "../" entry was not written one level above the forms folder.
    EXPECT_FALSE(QFileInfo::exists(Prog().FormsDir() + QStringLiteral("../Ausbruch.fr3")));

    // A single deleted template does not come back; a deleted folder does.
    QFile::remove(lists + QStringLiteral("Telefonliste.fr3"));
    LoadSettings(doc);
    EXPECT_FALSE(QFileInfo::exists(lists + QStringLiteral("Telefonliste.fr3")));
    QDir(lists).removeRecursively();
    LoadSettings(doc);
    EXPECT_TRUE(QFileInfo::exists(lists + QStringLiteral("Telefonliste.fr3")));

    // A broken archive: the folder is made and stays empty, nothing is reported.
    QDir(lists).removeRecursively();
    // Records every question the code would put to the user, so the test can check that none was
    // asked.
    RecordingUi ui;
    // Bytes that are not a zip archive.
    SetListTemplateArchive("not a zip");
    LoadSettings(doc);
    EXPECT_TRUE(QFileInfo(lists).isDir());
    EXPECT_TRUE(ui.asked().isEmpty());

    // No archive at all: no empty folder is left that would keep a later build from installing the templates.
    QDir(lists).removeRecursively();
    SetListTemplateArchive(QByteArray());
    QByteArray builtIn;
    // Only when no built-in template archive exists can the "no archive" case be checked;
    // otherwise the built-in one would install the templates.
    if (!ReadResource(QStringLiteral("ZIP_ListenAlle"), builtIn)) {
        LoadSettings(doc);
        EXPECT_FALSE(QFileInfo::exists(lists));
        EXPECT_TRUE(ui.asked().isEmpty());
    }
}

TEST(Settings, RoundTripThroughThePerUserStore)
{
    kvtest::ProgScope scope;
    // Fixes today's date so that the last-saved date (DatumLS) written by SaveSettings is known in
    // advance.
    setTodayForTests(QDate(2024, 3, 5));
    GradeDocument doc;
    doc.Schulname1 = QStringLiteral("Grundschule am Park");
    doc.Schulname3 = QStringLiteral("Zeile 3");
    doc.Zeugnisformular = QStringLiteral("/forms/GS/Zeugnis 1.zoz");
    doc.EntwertungLeerfelder = false;
    doc.TextEndeZeichen = true;
    doc.AVSVStufenFormat = 1;
    doc.FontSizeNoten = 6;
    doc.NotenstufenFarbe = true;
    doc.Land = QStringLiteral("NI");
    Prog().LastFile = QStringLiteral("/home/l/Klasse 4b.zon");
    Prog().DatumLUCHK = QDate(2024, 2, 1);
    ASSERT_TRUE(SaveSettings(doc));

    // Opens the same per-user store directly, to see the raw text that SaveSettings wrote.
    RegistryStore raw(Prog().RegKey);
    EXPECT_EQ(raw.readString(QStringLiteral("Zeugnis"), QStringLiteral("EntwertungLeerfelder"), {}),
              QStringLiteral("0"));
    EXPECT_EQ(raw.readString(QStringLiteral("Zeugnis"), QStringLiteral("TextEndeZeichen"), {}), QStringLiteral("1"));
    EXPECT_EQ(raw.readString(QStringLiteral("Programm"), QStringLiteral("FontSizeNoten"), {}), QStringLiteral("6"));
    // Dates are stored as two-digit day, two-digit month and four-digit year, separated by dots.
    EXPECT_EQ(raw.readString(QStringLiteral("Programm"), QStringLiteral("DatumLS"), {}), QStringLiteral("05.03.2024"));
    EXPECT_EQ(raw.readString(QStringLiteral("Programm"), QStringLiteral("DatumLUCHK"), {}),
              QStringLiteral("01.02.2024"));
    EXPECT_EQ(raw.readString(QStringLiteral("Datei"), QStringLiteral("Notendatei"), {}), Prog().LastFile);

    // Hand-edited values: a Boolean "2" reads True and is written back as "1"; a too small font size is kept as read;
    // a non-number gives the default; an unreadable date gives no date.
    raw.writeString(QStringLiteral("Zeugnis"), QStringLiteral("NotenAlsTextDrucken"), QStringLiteral("2"));
    raw.writeString(QStringLiteral("Programm"), QStringLiteral("FontSizeNoten"), QStringLiteral("4"));
    raw.writeString(QStringLiteral("Programm"), QStringLiteral("TextfeldZoom"), QStringLiteral("groß"));
    raw.writeString(QStringLiteral("Programm"), QStringLiteral("DatumLUCHK"), QStringLiteral("irgendwann"));
    ASSERT_TRUE(raw.flush());

    // Cleared so that the value after loading can only come from Datei/Notendatei.
    Prog().LastFile.clear();
    GradeDocument back;
    LoadSettings(back);
    EXPECT_EQ(back.Schulname1, doc.Schulname1);
    EXPECT_EQ(back.Schulname2, QString()); // stored empty stays empty
    EXPECT_EQ(back.Schulname3, doc.Schulname3);
    EXPECT_EQ(back.Zeugnisformular, doc.Zeugnisformular);
    EXPECT_FALSE(back.EntwertungLeerfelder);
    EXPECT_TRUE(back.TextEndeZeichen);
    EXPECT_TRUE(back.NotenAlsTextDrucken);
    EXPECT_EQ(back.AVSVStufenFormat, 1);
    // The hand-edited 4 is below the 6 saved earlier and is still kept as read.
    EXPECT_EQ(back.FontSizeNoten, 4);
    // "groß" is not a number, so the default of 100 applies.
    EXPECT_EQ(back.TextfeldZoom, 100);
    EXPECT_TRUE(back.NotenstufenFarbe);
    EXPECT_EQ(back.Land, QStringLiteral("NI"));
    EXPECT_EQ(Prog().LastFile, QStringLiteral("/home/l/Klasse 4b.zon"));
    EXPECT_FALSE(isDateSet(Prog().DatumLUCHK));

    // Saving again writes the Boolean read from "2" as "1", and the unreadable date as an empty
    // text.
    ASSERT_TRUE(SaveSettings(back));
    RegistryStore again(Prog().RegKey);
    EXPECT_EQ(again.readString(QStringLiteral("Zeugnis"), QStringLiteral("NotenAlsTextDrucken"), {}),
              QStringLiteral("1"));
    EXPECT_EQ(again.readString(QStringLiteral("Programm"), QStringLiteral("DatumLUCHK"), {}), QString());
    // Clears the fixed date so later tests use the real one.
    setTodayForTests(QDate());
}

TEST(Settings, PortableModeUsesTheIniFileBesideTheProgram)
{
    // Portable mode reads the INI file beside the program first; keys absent from it are taken
    // from the per-user store.
    kvtest::ProgScope scope;
    // An earlier non-portable run left values in the per-user store.
    {
        RegistryStore reg(Prog().RegKey);
        reg.writeString(QStringLiteral("Zeugnis"), QStringLiteral("Schulname1"), QStringLiteral("Aus der Registry"));
        reg.writeString(QStringLiteral("Programm"), QStringLiteral("Land"), QStringLiteral("BY"));
        ASSERT_TRUE(reg.flush());
    }
    // The file is written before portable mode is switched on, in single-byte encoding.
    const QString iniFile = Prog().SettingsFileName();
    ASSERT_TRUE(kvtest::writeFile(iniFile, "[Programm]\r\nLand=SN\r\n[Zeugnis]\r\nTextEndeZeichenZ=\x95-\x95\r\n"));
    Prog().Portable = true;
    ArchiveScope archive(listArchive({"Listen/Telefonliste.fr3"}));
    GradeDocument doc;
    LoadSettings(doc);
    EXPECT_EQ(doc.Schulname1, QStringLiteral("Aus der Registry"));
    // The INI file's Land wins over the per-user store's BY, while Schulname1, which the INI file
    // lacks, comes from the per-user store.
    EXPECT_EQ(doc.Land, QStringLiteral("SN"));
    EXPECT_EQ(doc.TextEndeZeichenZ, QStringLiteral("\u2022-\u2022"));
    // In portable mode the data and forms folders sit beside the program, and the list templates
    // are installed there.
    EXPECT_EQ(Prog().DataDir(), scope.programDir() + QStringLiteral("/Daten/"));
    EXPECT_EQ(Prog().FormsDir(), scope.programDir() + QStringLiteral("/Formulare/"));
    EXPECT_TRUE(QFileInfo::exists(scope.programDir() + QStringLiteral("/Formulare/Listen/Telefonliste.fr3")));

    doc.Land = QStringLiteral("HH");
    doc.TextEndeZeichenZ = QStringLiteral("\u2022/\u2022");
    // The save writes every value into the INI file, the one taken from the per-user store
    // included. The per-user store keeps its old Land and gains no TextEndeZeichenZ.
    EXPECT_TRUE(SaveSettings(doc));
    const QByteArray bytes = kvtest::readFile(iniFile);
    EXPECT_TRUE(bytes.contains("Land=HH\r\n"));
    // The file is still single-byte, so the bullet is written as one byte again.
    EXPECT_TRUE(bytes.contains("TextEndeZeichenZ=\x95/\x95\r\n"));
    EXPECT_TRUE(bytes.contains("Schulname1=Aus der Registry\r\n"));
    RegistryStore reg(Prog().RegKey);
    EXPECT_EQ(reg.readString(QStringLiteral("Programm"), QStringLiteral("Land"), {}), QStringLiteral("BY"));
    EXPECT_FALSE(reg.contains(QStringLiteral("Zeugnis"), QStringLiteral("TextEndeZeichenZ")));

    // A grade file in a folder whose name Windows-1252 cannot hold is found again at the next start.
    Prog().LastFile = scope.programDir() + QStringLiteral("/Daten/Klasse 5a Ayşe/Noten.zon");
    doc.Schulname1 = QStringLiteral("Szkoła w Łodzi");
    EXPECT_TRUE(SaveSettings(doc));
    Prog().LastFile.clear();
    GradeDocument back;
    LoadSettings(back);
    EXPECT_EQ(Prog().LastFile, scope.programDir() + QStringLiteral("/Daten/Klasse 5a Ayşe/Noten.zon"));
    EXPECT_EQ(back.Schulname1, QStringLiteral("Szkoła w Łodzi"));
    // After the switch the bullet still reads back correctly.
    EXPECT_EQ(back.TextEndeZeichenZ, QStringLiteral("\u2022/\u2022"));
}

TEST(Startup, FailedSettingsWriteIsReportedAtClose)
{
    kvtest::ProgScope scope;
    GradeDocument doc;
    QWidget window;
    window.setObjectName(QStringLiteral("frmMain"));
    // A folder where the settings file belongs: the write cannot succeed.
    ASSERT_TRUE(QDir().mkpath(RegistryStore(Prog().RegKey).fileName()));
    RecordingUi ui;
    // The settings and the window placement are both written at close; the failure must be
    // reported to the user with this message.
    MainFormCloseSettings(doc);
    SaveWindowPlacement(&window, WindowPlacementWriter(PlacementKey()));
    EXPECT_TRUE(ui.wasAsked(QStringLiteral("Die Einstellungen konnten nicht gespeichert werden.")));
    // The blocking folder is outside the temporary folder and is removed by hand.
    QDir(RegistryStore(Prog().RegKey).fileName()).removeRecursively();
}

TEST(Startup, CreateCloseAndUpdateOffer)
{
    kvtest::ProgScope scope;
    setTodayForTests(QDate(2024, 9, 20));
    GradeDocument doc;
    QWidget window;
    window.setObjectName(QStringLiteral("frmMain"));
    // Restore the placement before reading the settings, as at program start.
    RestoreWindowPlacement(&window, WindowPlacementReader(PlacementKey()));
    MainFormCreateSettings(doc);
    EXPECT_EQ(Prog().GradeFileMarker, QStringLiteral("KVX-ZONoten_1"));
    EXPECT_EQ(doc.ZeugniskopfDatei, Prog().DataDir() + QStringLiteral("Zeugniskopf.skv"));
    EXPECT_EQ(InitialDialogFolder(), Prog().DataDir());

    // First start with an update server: the offer is due; "Nein" stores today and the offer stays away for 15
    // days. (Without a server nothing is asked; the main window's start shows that.)
    Prog().UpdateServer = QStringLiteral("https://updates.schule.example");
    {
        RecordingUi ui;
        // 101 selects the refusal: the call returns false and today's date is stored.
        ui.answer(101);
        EXPECT_FALSE(OfferUpdateCheck(doc));
        ASSERT_EQ(ui.asked().size(), 1);
        EXPECT_EQ(ui.asked().first().instruction, QStringLiteral("Updateprüfung"));
        EXPECT_EQ(ui.asked().first().buttons, QStringList({"Ja, Updates suchen", "Nein"}));
        RegistryStore reg(Prog().RegKey);
        EXPECT_EQ(reg.readString(QStringLiteral("Programm"), QStringLiteral("DatumLUCHK"), {}),
                  QStringLiteral("20.09.2024"));
        ui.clear();
        // Asked again on the same day, the offer is not due and nothing is asked.
        EXPECT_FALSE(OfferUpdateCheck(doc));
        EXPECT_TRUE(ui.asked().isEmpty());
    }
    // Sixteen days after the refusal the offer is due again, and answer 100 accepts it.
    setTodayForTests(QDate(2024, 10, 6));
    {
        RecordingUi ui;
        ui.answer(100);
        EXPECT_TRUE(OfferUpdateCheck(doc));
    }
    Prog().UpdateServer.clear();
    struct Due
    {
        QDate last, today;
        bool due;
    };
    // No earlier check is always due; 15 days after the last check it is not yet due, 16 days
    // after it is.
    const Due dues[] = {{QDate(), QDate(2024, 1, 1), true},
                        {QDate(2024, 1, 1), QDate(2024, 1, 16), false},
                        {QDate(2024, 1, 1), QDate(2024, 1, 17), true}};
    for (const Due &d : dues)
        EXPECT_EQ(UpdateCheckDue(d.last, d.today), d.due) << d.today.toString().toStdString();

    doc.Land = QStringLiteral("BW");
    // The size set here must come back when the placement is restored below.
    window.setGeometry(30, 40, 333, 222);
    MainFormCloseSettings(doc);
    SaveWindowPlacement(&window, WindowPlacementWriter(PlacementKey()));
    GradeDocument back;
    QWidget again;
    again.setObjectName(QStringLiteral("frmMain"));
    RestoreWindowPlacement(&again, WindowPlacementReader(PlacementKey()));
    // The settings and placement written at close come back through the normal start path.
    MainFormCreateSettings(back);
    EXPECT_EQ(back.Land, QStringLiteral("BW"));
    EXPECT_EQ(again.size(), QSize(333, 222));
    setTodayForTests(QDate());
}

TEST(Startup, GradeFileFromTheCommandLine)
{
    QTemporaryDir dir;
    ASSERT_TRUE(kvtest::writeFile(dir.filePath(QStringLiteral("Klasse 5a.zon")), "x"));
    const QString base = dir.path() + QLatin1Char('/');
    struct Case
    {
        QStringList parameters;
        QString lastFile;
        QString expected;
    };
    // An empty list or a single empty parameter keeps the last file. Pieces of a name split at a
    // blank are joined with a blank, a name typed in another letter case gives the file's real
    // spelling, and a missing file is returned as given. "UPDATE" on its own keeps the last file,
    // while a file merely named UPDATE is opened.
    const Case cases[] = {
        {{}, "/last.zon", "/last.zon"},
        {{""}, "/last.zon", "/last.zon"},
        {{base + "Klasse", "5a.zon"}, "/last.zon", base + "Klasse 5a.zon"},
        {{base + "KLASSE 5A.ZON"}, {}, base + "Klasse 5a.zon"},
        {{base + "fehlt.zon"}, "/last.zon", base + "fehlt.zon"},
        {{"UPDATE"}, "/last.zon", "/last.zon"}, // the restart after an update
        {{base + "UPDATE.zon"}, "/last.zon", base + "UPDATE.zon"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(StartGradeFile(c.parameters, c.lastFile), c.expected) << c.parameters.join('|').toStdString();

    // Started in the file's folder with its bare name: the full path is kept, so the next start finds it too.
    const QString started = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    const QString relative = StartGradeFile({QStringLiteral("Klasse"), QStringLiteral("5A.ZON")}, QString());
    const QString missing = StartGradeFile({QStringLiteral("fehlt.zon")}, QString());
    QDir::setCurrent(started);
    EXPECT_EQ(relative, base + "Klasse 5a.zon");
    EXPECT_EQ(missing, base + "fehlt.zon");
}

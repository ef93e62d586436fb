#include "mainwindow/PupilImportCommands.h"

#include "base/UiService.h"
#include "core/GradeDocument.h"
#include "core/KVProg.h"
#include "core/KVSound.h"
#include "core/KVStartup.h"
#include "exchange/PupilDbfExport.h"
#include "exchange/TextPupilImport.h"
#include "exchange/XmlPupilImport.h"
#include "exchange/fImportDBase.h"
#include "exchange/fImportMessage.h"
#include "exchange/fImportXMLKlassenAuswahl.h"
#include "exchange/fSchnelleingabeSchueler.h"
#include "mainwindow/GradeFileCommands.h"
#include "mainwindow/fmain.h"
#include "platform/xml/XmlElement.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace kv {

namespace {

constexpr qint64 kMaxImportBytes = qint64(64) << 20;

// The whole file, or false with the German reason; files beyond maxBytes are refused before they are read.
bool readWhole(const QString &fileName, QByteArray &bytes, QString &reason)
{
    QFile file(fileName);
    if (!QFileInfo(fileName).isFile() || !file.open(QIODevice::ReadOnly)) {
        reason = QStringLiteral("Die Datei \"%1\" kann nicht gelesen werden.").arg(fileName);
        return false;
    }
    if (file.size() > kMaxImportBytes) {
        reason = QStringLiteral("Die Datei \"%1\" ist zu groß.").arg(fileName);
        return false;
    }
    bytes = file.readAll();
    return true;
}

void noUsableData(const QString &content)
{
    TaskDialog d;
    d.title = QStringLiteral("Datenimport Schülerdaten");
    d.icon = DialogIcon::Information;
    d.instruction = QStringLiteral("Datei enthält keine verwendbaren Daten");
    d.content = content;
    d.standardButtons = ButtonOk;
    ui().taskDialog(d);
}

} // namespace

void PupilImportCommands::refreshTable()
{
    window().ApplyTableLayout();
    window().UpdateDisplay();
}

void PupilImportCommands::mnuSchnelleingabeSchuelerClick()
{
    {
        TfrmSchnelleingabeSchueler dialog(&window());
        dialog.Execute(doc());
    }
    refreshTable();
}

void PupilImportCommands::mnuImportDBaseClick()
{
    {
        TfrmImportDBase dialog(&window());
        dialog.Execute(doc());
    }
    refreshTable();
}

void PupilImportCommands::mnuImportTextClick()
{
    TaskDialog info;
    info.title = Prog().ProductName;
    info.icon = DialogIcon::Information;
    info.instruction = QStringLiteral("Schülerdaten aus Textdatei importieren");
    info.content = QStringLiteral(
        "Im folgenden Schritt können Sie die Schülerstammdaten aus Textdateien einlesen.<br><br>Die Textdatei muss "
        "die folgenden Datenfelder in der angegebenen Reihenfolge enthalten:<br><br>  Name<br>  Vorname<br>  "
        "Geschlecht<br>  Geburtsdatum<br>  Geburtsort<br>  Konfession<br>  Staatsangehörigkeit<br>  Schulform<br>  "
        "Jahrgangsstufe<br>  Klasse<br><br>(Trennzeichen: Semikolon)<br><br>Beispiel:<br>"
        "Meier;Anna;w;05.10.1997;Hannover;EV;D;HS;5;5c<br>"
        "Schulz;Jan;m;12.03.1998;Celle;RK;D;HS;5;5c<br>"
        "Yilmaz;Ece;w;01.07.1997;Hameln;;TR;HS;5;5c<br>"
        "<br>--> weitere Hinweise s. Aleitung");
    info.standardButtons = ButtonOk;
    ui().taskDialog(info);

    FileDialogRequest request;
    request.title = QStringLiteral("Textdatei importieren");
    request.filter = QStringLiteral("Textdateien (*.txt;*.csv)|*.txt;*.csv|alle Dateien (*.*)|*.*");
    request.filterIndex = 1;
    // the main window's open dialog: where grade files are opened from (the data folder at first)
    request.initialDir = window().fileCommands().openDialogFolder();
    const QString fileName = ui().openFileName(request);
    if (fileName.isEmpty()) {
        refreshTable();
        return;
    }
    QByteArray bytes;
    QString reason;
    PupilImportResult result;
    bool read = false;
    {
        WaitWindow wait{QString()};
        BusyCursor busy;
        read = readWhole(fileName, bytes, reason);
        if (read)
            result = TextPupilImport::run(doc(), bytes, kMaxImportBytes);
    }
    if (!read || !result.error.isEmpty()) {
        // as after every import past the file dialog
        doc().setModified();
        // a failed read is reported as such, never summed up as a finished import
        ui().messageBox(read ? result.error : reason, QString(), ButtonOk, DialogIcon::Error);
        return;
    }
    TfrmImportMessage::ShowSummary(&window(), TextPupilImport::summary(result), result.log);
    refreshTable();
}

void PupilImportCommands::mnuImportXMLClick()
{
    QString classFilter;
    {
        TfrmImportXMLKlassenAuswahl choice(&window());
        if (!choice.Execute(QString())) {
            refreshTable();
            return;
        }
        classFilter = choice.SelectedKlasse;
    }
    FileDialogRequest request;
    request.title = QStringLiteral("XML-Datei importieren");
    request.filter = QStringLiteral("alle Dateien (*.xml)|*.xml");
    request.initialDir = window().fileCommands().openDialogFolder();
    const QString fileName = ui().openFileName(request);
    if (fileName.isEmpty()) {
        refreshTable();
        return;
    }
    QByteArray bytes;
    QString reason;
    if (!readWhole(fileName, bytes, reason)) {
        ui().messageBox(reason, QString(), ButtonOk, DialogIcon::Error);
        refreshTable();
        return;
    }
    XmlElement root;
    const XmlPupilImport::Kind kind = XmlPupilImport::parse(bytes, root, kMaxImportBytes);
    if (kind == XmlPupilImport::Kind::Unsupported) {
        noUsableData(QStringLiteral("Die ausgewählte XML-Datei enthält keine Daten, die sich einlesen lassen.<br><br>"
                                    "Entweder wird das Format von der Importfunktion nicht unterstützt oder die Datei "
                                    "ist beschädigt. <br><br>") +
                     Prog().ProductName +
                     QStringLiteral(" kann Schülerdaten aus XML-Dateien einlesen, die in anderen KVX-Programmen oder "
                                    "im Schülerverwaltungsprogramm DANIS erzeugt wurden."));
    } else if (kind == XmlPupilImport::Kind::GradeFile) {
        noUsableData(QStringLiteral(
            "Die ausgewählte XML-Datei enthält keine Daten, die sich über diese Importfunktion einlesen lassen.<br><br>"
            "<b>Es scheint sich um eine Notendatei zu handeln.</b><br><br>Diese Dateien können Sie über den "
            "Menüpunkt \"Datei>Daten importieren>Zeugnisdaten aus anderer Notendatei einlesen\" importieren oder über "
            "\"Datei>Notendatei öffnen\" direkt zum Bearbeiten öffnen."));
    } else {
        PupilImportResult result;
        {
            WaitWindow wait{QString()};
            BusyCursor busy;
            result = kind == XmlPupilImport::Kind::Danis
                         ? XmlPupilImport::runDanis(doc(), root, classFilter, doc().Schuljahr)
                         : XmlPupilImport::runSchool(doc(), root, classFilter);
        }
        TfrmImportMessage::ShowSummary(&window(), XmlPupilImport::summary(result), result.log);
    }
    refreshTable();
}

void PupilImportCommands::mnuExportDBFClick()
{
    FileDialogRequest request;
    request.title = QStringLiteral("Schülerstammdaten speichern unter");
    request.fileName = QStringLiteral("schueler.dbf");
    request.filter = QStringLiteral("dBase IV-Datei (*.dbf)|*.DBF");
    request.defaultSuffix = QStringLiteral("DBF");
    request.overwritePrompt = true;
    // the main window's save dialog starts in the data folder (the documents folder without one), never in the
    // folder the program happened to be started from
    request.initialDir = InitialDialogFolder();
    const QString fileName = ui().saveFileName(request);
    if (fileName.isEmpty())
        return;
    QString reason;
    QStringList changed;
    bool ok = false;
    {
        BusyCursor busy;
        // written atomically: the old file stays until the new one is complete
        ok = PupilDbfExport::write(doc(), fileName, &reason, &changed);
    }
    if (!ok) {
        ui().messageBox(reason, QString(), ButtonOk, DialogIcon::Error);
        return;
    }
    PlaySoundResource(QStringLiteral("signal"));
    const QFileInfo info(fileName);
    TaskDialog d;
    d.title = Prog().ProductName;
    d.instruction = QStringLiteral("Datenexport abgeschlossen");
    d.content = QStringLiteral("Die Schülerdaten wurden dBase-Datei (*.dbf) gespeichert.<br><br><b>") +
                info.fileName() + QStringLiteral("</b><br><br>im Ordner<b><br><br><b>") +
                QDir::toNativeSeparators(info.absolutePath() + QLatin1Char('/')) + QStringLiteral("</b>");
    // The table holds only the characters of its code page and fields of fixed width: the teacher learns whose
    // data differ in the file.
    if (!changed.isEmpty()) {
        d.icon = DialogIcon::Warning;
        d.content += QStringLiteral("<br><br>Bei diesen Schülern konnten nicht alle Angaben unverändert gespeichert "
                                    "werden (zu lange Angaben wurden gekürzt, Zeichen, die eine dBase-Datei nicht "
                                    "aufnehmen kann, durch \"?\" ersetzt):");
        // the dialog shows the content's text as it is, apart from its own tags: a name is not escaped again
        for (const QString &line : changed)
            d.content += QStringLiteral("<br>") + line;
    }
    d.standardButtons = ButtonOk;
    ui().taskDialog(d);
}

} // namespace kv

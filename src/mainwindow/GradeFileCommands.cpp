#include "mainwindow/GradeFileCommands.h"

#include "base/FileAccess.h"
#include "base/UiService.h"
#include "core/GradeDocument.h"
#include "core/KVFile.h"
#include "core/KVProg.h"
#include "core/KVSound.h"
#include "core/Kvdate.h"
#include "core/MainWindowHooks.h"
#include "gradefile/GradeFileFormats.h"
#include "gradefile/GridGradeFile.h"
#include "gradefile/XmlGradeFile.h"
#include "textmodules/TKVTextbausteine.h"
#include "textmodules/TextModuleMessages.h"

#include <QDir>
#include <QFileInfo>

namespace kv {

namespace {

const char *const InvalidInstruction = "Datei enthält keine gültigen Daten";

bool fileExists(const QString &fileName)
{
    return !fileName.isEmpty() && QFileInfo(fileName).isFile();
}

// The title of the subject-table dialogs: the product name the UI service shows.
QString productTitle()
{
    const QString name = ui().productName();
    return name.isEmpty() ? QStringLiteral("KVX Zensoria light") : name;
}

void updateWindowDisplay()
{
    if (MainWindowHooks *hooks = mainWindowHooks())
        hooks->UpdateDisplay();
}

// The password of an encrypted zipped grade file; Cancel gives the empty password.
QString askOpenPassword(const QString &fileName)
{
    QString entered;
    if (!ui().inputPassword(QStringLiteral("Dateikennwort:"),
                            QStringLiteral("Bitte geben Sie das Kennwort zum Öffnen der Datei \"%1\" ein.")
                                .arg(QFileInfo(fileName).fileName()),
                            entered))
        return QString();
    return entered;
}

// The password of a file about to be encrypted; empty for none. A new password is typed twice, so that one typo
// cannot lock the file for good: a repetition that differs is refused and the question starts again; Cancel at the
// repetition leads back to the first question as well. Cancel (or an empty entry) at the first question means no
// encryption, unless the two entries have already differed once: a user who meant to protect the file then gets
// nothing written at all (*cancelled), never a class file without the protection asked for.
QString askNewPassword(bool *cancelled)
{
    *cancelled = false;
    const QString title = QStringLiteral("Kennwort Notendatei");
    bool mismatched = false;
    for (;;) {
        QString entered;
        const bool confirmed =
            ui().inputPassword(title,
                               QStringLiteral("Zum Datenschutz kann die Notendatei mit einem Kennwort geschützt "
                                              "werden. Sie lässt sich danach nur durch Eingabe dieses Kennworts "
                                              "öffnen."),
                               entered);
        if (mismatched && !confirmed) {
            *cancelled = true;
            return QString();
        }
        if (!confirmed || entered.isEmpty())
            return QString();
        QString repeated;
        if (!ui().inputPassword(title, QStringLiteral("Bitte geben Sie das Kennwort zur Bestätigung noch einmal ein."),
                                repeated)) {
            if (mismatched) {
                *cancelled = true;
                return QString();
            }
            continue;
        }
        if (repeated == entered)
            return entered;
        mismatched = true;
        ui().messageBox(QStringLiteral("Die beiden Eingaben des Kennworts stimmen nicht überein.\n\nBitte geben Sie "
                                       "das Kennwort erneut ein und wiederholen Sie es genau gleich."),
                        title, ButtonOk, DialogIcon::Warning);
    }
}

// A file without column table: build one from the keys in the file (true) or add subjects by hand later.
bool askBuildSubjectTable()
{
    TaskDialog q;
    q.title = productTitle();
    q.icon = DialogIcon::Question;
    q.commandLinks = true;
    q.instruction = QStringLiteral("Noteneingabe: Fächertabelle neu anlegen?");
    q.content = QStringLiteral(
        "Die Notendatei wurde zum ersten Mal geöffnet. Es wurden noch keine Fächer ausgewählt.<br><br>Möchten Sie "
        "eine Tabelle zur Noteneingabe mit allen in der Datei enthaltenen Fächern automatisch anlegen lassen "
        "(empfohlen) oder später einzelne Fächer von Hand einfügen.");
    q.buttons = {{100, QStringLiteral("Fächertabelle automatisch anlegen")},
                 {101, QStringLiteral("Fächer später von Hand eintragen")}};
    q.defaultButton = 100;
    return ui().taskDialog(q) != 101;
}

void showSubjectTableNotice()
{
    TaskDialog n;
    n.title = productTitle();
    n.icon = DialogIcon::Question;
    n.commandLinks = true;
    n.instruction = QStringLiteral("Hinweis Fächertabelle");
    n.content = QStringLiteral(
        "Die Fächertabelle wurde nach erstmaligem Öffnen der Notendatei neu erstellt.<br><br>Nicht benötigte Fächer "
        "können Sie löschen. (\"Bearbeiten>Fach löschen\" oder über rechte Maustaste).<br><br>Die Fächereihenfolge "
        "lässt sich durch Verschieben der Spaltenköpfe mit der Maus verändern.<br><br>Die Spaltenbreite lässt sich "
        "ebenfalls mit der Maus verändern.<br><br>Über \"Beabeiten>Fach bearbeiten\" können Sie die Fächerdaten "
        "ändern.<br><br>Nach dem Speichern bleiben die Einstellungen erhalten.");
    n.standardButtons = ButtonOk;
    ui().taskDialog(n);
}

} // namespace

GradeDocument &GradeFileCommands::document() const
{
    return *m_doc;
}

GradeFileEnvironment GradeFileCommands::environment()
{
    GradeFileEnvironment env;
    env.productName = Prog().ProductName.isEmpty() ? ui().productName() : Prog().ProductName;
    env.productVersion = Prog().ProductVersion;
    env.formsDir = Prog().FormsDir();
    return env;
}

QString GradeFileCommands::gradeFileMarker()
{
    const QString marker = Prog().GradeFileMarker;
    return marker.isEmpty() ? QLatin1String(DefaultGradeFileMarker) : marker;
}

void GradeFileCommands::applyTableLayout()
{
    if (MainWindowHooks *hooks = mainWindowHooks())
        hooks->ApplyTableLayout();
    else
        document().ApplyBasicLayout();
}

void GradeFileCommands::updateDisplay()
{
    updateWindowDisplay();
}

void GradeFileCommands::reportWriteError(const QString &error)
{
    ui().messageBox(error.isEmpty() ? QStringLiteral("Die Notendatei konnte nicht gespeichert werden.") : error,
                    QStringLiteral("Fehler"), ButtonOk, DialogIcon::Error);
}

void GradeFileCommands::showInvalidFileMessage(const QString &detail)
{
    TaskDialog dlg;
    dlg.title = Prog().ProductName;
    dlg.icon = DialogIcon::Information;
    dlg.instruction = QString::fromUtf8(InvalidInstruction);
    dlg.content = QString::fromUtf8(GradeFileReadResult::NoGradeDataText);
    dlg.standardButtons = ButtonOk;
    dlg.footer = detail;
    ui().taskDialog(dlg);
}

bool GradeFileCommands::ConfirmSaveChanges()
{
    GradeDocument &doc = document();
    if (!doc.GradeFileModified())
        return true;
    const int answer =
        ui().messageBox(QStringLiteral("Möchten Sie die geänderte Notendatei speichern?"), QStringLiteral("Achtung"),
                        ButtonYes | ButtonNo | ButtonCancel, DialogIcon::Question);
    if (answer == ResultYes)
        return mnuFileSaveClick();
    return answer == ResultNo;
}

void GradeFileCommands::mnuOpenClick()
{
    if (!ConfirmSaveChanges())
        return;
    FileDialogRequest request;
    request.title = QString::fromUtf8(OpenDialogTitle);
    request.filter = QString::fromUtf8(OpenDialogFilter);
    request.filterIndex = 1;
    const QString current = Prog().LastFile;
    if (fileExists(current))
        m_openDialogFolder = QFileInfo(current).absolutePath();
    request.initialDir = m_openDialogFolder;
    request.fileMustExist = true;
    const QString fileName = ui().openFileName(request);
    if (fileName.isEmpty() || !fileExists(fileName))
        return;
    m_openDialogFolder = QFileInfo(fileName).absolutePath();
    OpenGradeFile(fileName, true);
    updateDisplay();
    applyTableLayout();
}

bool GradeFileCommands::OpenGradeFile(QString fileName, bool makeBackup)
{
    const GradeFileFormat *format = GradeFileFormats::byFileName(fileName);
    if (!format)
        return false;
    // A name that is there but cannot be read (a folder, no permission), or a name whose bytes were no UTF-8 and
    // so cannot be found again, is told as such before anything is reset: what was open stays open.
    const QString unreadable = unreadableFileMessage(fileName);
    if (!unreadable.isEmpty()) {
        ui().messageBox(unreadable, QStringLiteral("Notendatei öffnen"), ButtonOk, DialogIcon::Error);
        // At start the name is already the current file; it must not stay the file that Save writes.
        if (Prog().LastFile == fileName)
            Prog().LastFile.clear();
        return false;
    }
    if (!format->open)
        return OpenGridGradeFile(fileName, makeBackup);

    GradeDocument &doc = document();
    const GradeFileOpenResult result = openWithQuestions(*format, doc, fileName, environment());
    if (result == GradeFileOpenResult::Ok) {
        GridGradeFile::KeepMarkRecords(doc.table());
        Prog().LastFile = fileName;
        doc.setModified(false);
        if (makeBackup)
            backUp(fileName);
    } else {
        closeAfterFailedOpen();
    }
    if (format->extension == QLatin1String(GradeFileFormats::ZipExtension))
        doc.setModified(false);
    return result == GradeFileOpenResult::Ok;
}

void GradeFileCommands::closeAfterFailedOpen()
{
    GradeDocument &doc = document();
    doc.ResetGradeTable();
    doc.table().clear();
    doc.GradeFilePassword.clear();
    Prog().LastFile.clear();
    doc.setModified(false);
    updateDisplay();
}

bool GradeFileCommands::OpenGridGradeFile(const QString &fileName, bool makeBackup)
{
    GradeDocument &doc = document();
    QString error;
    // Everything the table holds afterwards comes from the file: a file that holds only a part of a table places its
    // cells into an empty one (and fails there) instead of among the cells of the file open before.
    doc.table().clear();
    if (!GridGradeFile::LoadGridFile(doc.table(), fileName, &error)) {
        // Nothing of a damaged file stays: no table, no current file, nothing to save.
        closeAfterFailedOpen();
        // A file that is simply gone (the last file at start, a name on the command line) gets no message,
        // as before; a file that is there but cannot be read says why.
        if (fileExists(fileName))
            showInvalidFileMessage(error);
        return false;
    }
    Prog().LastFile = fileName;
    doc.setModified(false);
    GridGradeFile::KeepMarkRecords(doc.table());

    if (doc.table().text(0, rowFeldname) != gradeFileMarker()) {
        showInvalidFileMessage(QString());
        closeAfterFailedOpen();
        return false;
    }

    const QString storedForm = doc.ReadHeaderCells();
    if (doc.Schuljahr.isEmpty())
        doc.Schuljahr = SchoolYearText(today());
    if (doc.Halbjahr < 1)
        doc.Halbjahr = HalfYearOf(today());
    doc.Zeugnisformular = XmlGradeFile::FormPathFromStored(storedForm, Prog().FormsDir());
    doc.SyncReportData();
    applyTableLayout();
    if (makeBackup)
        backUp(fileName);
    updateDisplay();
    EnsureBehaviourTextModules();
    doc.setModified(false);
    return true;
}

bool GradeFileCommands::MakeBackupCopy(const QString &fileName, QString *error)
{
    const QFileInfo info(fileName);
    if (!info.isFile())
        return true;
    const QString folder = info.absolutePath() + QLatin1Char('/') + QLatin1String(BackupFolderName);
    QString reason;
    if (!QDir().mkpath(folder))
        reason = QStringLiteral("Der Ordner \"%1\" kann nicht angelegt werden.").arg(folder);
    else if (CopyFileStreams(fileName, folder + QLatin1Char('/') + info.fileName(), &reason))
        return true;
    if (error)
        *error = QStringLiteral("Die Sicherungskopie von \"%1\" konnte nicht angelegt werden: %2\n\nEine ältere "
                                "Sicherungskopie im Ordner \"%3\" bleibt unverändert erhalten.")
                     .arg(info.fileName(), reason, QLatin1String(BackupFolderName));
    return false;
}

void GradeFileCommands::backUp(const QString &fileName)
{
    QString error;
    if (!MakeBackupCopy(fileName, &error))
        ui().messageBox(error, QStringLiteral("Sicherungskopie"), ButtonOk, DialogIcon::Warning);
}

QString GradeFileCommands::unreadableFileMessage(const QString &fileName)
{
    const QFileInfo info(fileName);
    if (!info.exists()) {
        // The system hands over a name whose bytes are no UTF-8 with replacement characters: no file has it.
        if (fileName.contains(QChar::ReplacementCharacter))
            return QStringLiteral("Die Notendatei \"%1\" kann nicht geöffnet werden: Ihr Name enthält Zeichen, die "
                                  "das Programm nicht lesen kann.\n\nBitte geben Sie der Datei einen Namen ohne "
                                  "solche Zeichen.")
                .arg(fileName);
        return QString(); // a file that is simply gone: its reader decides, as before
    }
    const QString reason = unreadableReason(fileName);
    if (reason.isEmpty())
        return QString();
    return QStringLiteral("Die Notendatei \"%1\" kann nicht geöffnet werden: %2").arg(fileName, reason);
}

void GradeFileCommands::EnsureBehaviourTextModules()
{
    if (document().FindColumnByLabel(QStringLiteral("T-AV")) <= 0)
        return;
    TextModuleMessages::show(Textbausteine().EnsureBehaviourModules());
}

void GradeFileCommands::WriteHeaderCells()
{
    GradeDocument &doc = document();
    doc.WriteHeaderCells(gradeFileMarker(), XmlGradeFile::StoredFormPath(doc.Zeugnisformular, Prog().FormsDir()));
    // Whatever set the marks since the last open or save, the cells keep their records from now on.
    GridGradeFile::KeepMarkRecords(doc.table());
}

QString GradeFileCommands::ProposedFileName() const
{
    return document().ProposedFileName();
}

bool GradeFileCommands::WriteGradeFile(const QString &fileName, QString *error, bool *cancelled)
{
    if (cancelled)
        *cancelled = false;
    const GradeFileFormat *format = GradeFileFormats::byFileName(fileName);
    if (!format || !format->save) {
        if (error)
            *error = QStringLiteral("Die Notendatei \"%1\" hat keine bekannte Endung.").arg(fileName);
        return false;
    }
    return writeWithPassword(*format, document(), fileName, environment(), error, cancelled);
}

GradeFileOpenResult GradeFileCommands::openWithQuestions(const GradeFileFormat &format, GradeDocument &doc,
                                                         const QString &fileName, const GradeFileEnvironment &env)
{
    GradeFileAnswers answers;
    GradeFileReadResult result;
    for (;;) {
        {
            BusyCursor busy;
            result = format.open(doc, fileName, env, answers);
        }
        if (result.status != GradeFileReadResult::Status::Question)
            break;
        if (result.question == GradeFileQuestion::PasswordNeeded && !answers.password) {
            answers.password = askOpenPassword(fileName);
        } else if (result.question == GradeFileQuestion::SubjectTableMissing && !answers.buildSubjectTable) {
            answers.buildSubjectTable = askBuildSubjectTable();
        } else {
            // A question that stays after its answer would be asked forever: the file is refused instead.
            doc.table().clear();
            result = GradeFileReadResult::rejected(GradeFileRejection::NoGradeData,
                                                   QString::fromUtf8(GradeFileReadResult::NoGradeDataText));
            break;
        }
    }
    showReadResult(result, env);
    updateWindowDisplay();
    switch (result.status) {
    case GradeFileReadResult::Status::Ok:
        return GradeFileOpenResult::Ok;
    case GradeFileReadResult::Status::Failed:
        return GradeFileOpenResult::Failed;
    default:
        return GradeFileOpenResult::Rejected;
    }
}

void GradeFileCommands::showReadResult(const GradeFileReadResult &result, const GradeFileEnvironment &env)
{
    for (const QString &warning : result.warnings)
        ui().messageBox(warning);
    if (result.subjectTableBuilt)
        showSubjectTableNotice();
    if (result.status == GradeFileReadResult::Status::Failed) {
        ui().messageBox(result.error, QString(), ButtonOk, DialogIcon::Error);
        return;
    }
    if (result.status != GradeFileReadResult::Status::Rejected)
        return;
    TaskDialog d;
    d.icon = DialogIcon::Information;
    d.content = result.error;
    d.standardButtons = ButtonOk;
    switch (result.rejection) {
    case GradeFileRejection::NoGradeData:
        d.title = QStringLiteral("Notendatei öffnen");
        d.instruction = QString::fromUtf8(InvalidInstruction);
        break;
    case GradeFileRejection::InvalidArchive:
        d.title = env.effectiveProductName();
        d.instruction = QStringLiteral("Einlesen nicht möglich");
        break;
    default:
        ui().messageBox(result.error, QString(), ButtonOk, DialogIcon::Error);
        return;
    }
    ui().taskDialog(d);
}

bool GradeFileCommands::writeWithPassword(const GradeFileFormat &format, GradeDocument &doc, const QString &fileName,
                                          const GradeFileEnvironment &env, QString *error, bool *cancelled)
{
    if (cancelled)
        *cancelled = false;
    const QString before = doc.GradeFilePassword;
    // A table without its header rows writes nothing, so it is not asked for a password either.
    if (format.passwordProtected && doc.GradeFilePassword.isEmpty() && doc.table().rowCount() >= FirstPupilRow) {
        bool gaveUp = false;
        doc.GradeFilePassword = askNewPassword(&gaveUp);
        if (gaveUp) {
            if (cancelled)
                *cancelled = true;
            if (error)
                error->clear();
            return false;
        }
    }
    bool written = false;
    {
        BusyCursor busy;
        written = format.save(doc, fileName, env, error);
    }
    if (!written)
        doc.GradeFilePassword = before;
    return written;
}

bool GradeFileCommands::mnuFileSaveClick()
{
    WriteHeaderCells();
    const QString current = Prog().LastFile;
    // A current file of an unknown format cannot be written; Save as asks for one instead of pretending.
    if (!fileExists(current) || !GradeFileFormats::byFileName(current))
        return mnuFileSaveAsClick();
    QString error;
    bool cancelled = false;
    if (!WriteGradeFile(current, &error, &cancelled)) {
        if (!cancelled)
            reportWriteError(error);
        return false;
    }
    document().setModified(false);
    PlaySoundResource(QStringLiteral("signal"));
    return true;
}

bool GradeFileCommands::mnuFileSaveAsClick()
{
    WriteHeaderCells();
    GradeDocument &doc = document();
    const QString current = Prog().LastFile;

    FileDialogRequest request;
    request.title = QString::fromUtf8(SaveDialogTitle);
    request.filter = QString::fromUtf8(SaveDialogFilter);
    const QString ext = GradeFileFormats::extensionOf(current);
    request.filterIndex = ext == QLatin1String(GradeFileFormats::ZipExtension)   ? 1
                          : ext == QLatin1String(GradeFileFormats::XmlExtension) ? 2
                                                                                 : 3;
    request.overwritePrompt = true;
    request.defaultSuffix = QStringLiteral("zon");
    QString proposal;
    if (current.isEmpty()) {
        request.filterIndex = 1;
        proposal = ProposedFileName();
        request.fileName = proposal;
        request.initialDir = Prog().DataDir(); // where the teacher's files are, not where the system dialog was
    } else {
        request.initialDir = QFileInfo(current).absolutePath();
        request.fileName = QFileInfo(current).fileName();
    }
    const QString chosen = ui().saveFileName(request);
    if (chosen.isEmpty())
        return false;
    const GradeFileFormat *format = GradeFileFormats::byFilterIndex(request.filterIndex);
    if (!format)
        format = GradeFileFormats::byExtension(QLatin1String(GradeFileFormats::GridExtension));
    const QString fileName = GradeFileFormats::nameWithExtension(chosen, format->extension, proposal);
    // The dialog asked about the name typed; a file of the name the chosen format turns it into (Klasse.zon typed
    // with the ZONX filter gives Klasse.zonx) is not replaced unasked. No ends Save as as a Cancel does.
    if (fileName != chosen && QFileInfo::exists(fileName) &&
        ui().messageBox(QStringLiteral("Die Datei \"%1\" ist bereits vorhanden.\nMöchten Sie sie ersetzen?")
                            .arg(QDir::toNativeSeparators(fileName)),
                        QString::fromUtf8(SaveDialogTitle), ButtonYes | ButtonNo, DialogIcon::Warning) != ResultYes)
        return false;

    // The new file gets its own password question; the open file keeps its password until the new one is written,
    // so a failed Save as never leaves it to be saved without encryption.
    const QString previousPassword = doc.GradeFilePassword;
    doc.GradeFilePassword.clear();
    QString error;
    bool cancelled = false;
    if (!WriteGradeFile(fileName, &error, &cancelled)) {
        doc.GradeFilePassword = previousPassword;
        // The password question given up after a mismatch ends Save as: nothing written, the file stays modified.
        if (!cancelled)
            reportWriteError(error);
        return false;
    }
    Prog().LastFile = fileName;
    doc.setModified(false);
    PlaySoundResource(QStringLiteral("signal"));
    updateDisplay();
    return true;
}

} // namespace kv

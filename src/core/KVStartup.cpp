#include "core/KVStartup.h"

#include "base/UiService.h"
#include "core/GradeDocument.h"
#include "core/KVFile.h"
#include "core/KVProg.h"
#include "core/KVSettings.h"
#include "core/Kvdate.h"

#include <QDir>
#include <QFileInfo>

namespace kv {

QString PlacementKey()
{
    return Prog().RegKey + QStringLiteral("\\Ansicht");
}

void MainFormCreateSettings(GradeDocument &doc)
{
    TKVProg &p = Prog();
    p.GradeFileMarker = QStringLiteral("KVX-ZONoten_1");
    InitProgramDir();
    LoadSettings(doc);
    doc.ZeugniskopfDatei = p.DataDir() + QStringLiteral("Zeugniskopf.skv");
}

QString InitialDialogFolder()
{
    const QString data = Prog().DataDir();
    if (!data.isEmpty() && QFileInfo(data).isDir())
        return data;
    return DocumentsFolder();
}

QString StartGradeFile(const QStringList &parameters, const QString &lastFile)
{
    // "UPDATE" is the restart after an installed update, never a file name: the program starts as it would
    // without it, with the last grade file.
    if (parameters.isEmpty() || parameters.first().isEmpty() || parameters.first() == QLatin1String("UPDATE"))
        return lastFile;
    // A name given relative to the folder the program was started in is kept as a full path: it becomes the last
    // grade file, which the next start, in whatever folder, opens again.
    const QString name = QFileInfo(parameters.join(QLatin1Char(' '))).absoluteFilePath();
    if (QFileInfo(name).isFile())
        return name;
    const QString spelled = LongFileName(name);
    if (spelled.isEmpty())
        return name; // handed to the loader, which reports the missing file
    return WithBackslash(QFileInfo(name).absolutePath()) + spelled;
}

bool UpdateCheckDue(const QDate &last, const QDate &todayDate)
{
    if (!isDateSet(last))
        return true;
    return todayDate.addDays(-15) > last;
}

bool OfferUpdateCheck(const GradeDocument &doc)
{
    TKVProg &p = Prog();
    // Without an update server the question could only lead to "no server set up": nothing is asked, and no
    // date is stored, so the offer starts its 15 days when an administrator sets one.
    if (p.UpdateServer.trimmed().isEmpty())
        return false;
    const QDate now = today();
    if (!UpdateCheckDue(p.DatumLUCHK, now))
        return false;
    p.DatumLUCHK = now;
    SaveSettings(doc);
    TaskDialog d;
    d.title = p.ProductName;
    d.icon = DialogIcon::Question;
    d.instruction = QStringLiteral("Updateprüfung");
    d.content = p.ProductName + QStringLiteral(" wird ständig weiterentwickelt.<BR><BR>") +
                QStringLiteral("Möchten Sie prüfen, ob Programmupdates verfügbar sind?<BR><BR>");
    d.buttons = {TaskButton{100, QStringLiteral("Ja, Updates suchen")}, TaskButton{101, QStringLiteral("Nein")}};
    d.defaultButton = 100;
    return ui().taskDialog(d) == 100;
}

void MainFormCloseSettings(const GradeDocument &doc)
{
    if (!SaveSettings(doc))
        ui().messageBox(QStringLiteral("Die Einstellungen konnten nicht gespeichert werden."), QString(), ButtonOk,
                        DialogIcon::Error);
}

void FinalizeProgramEnvironment()
{
    Prog().RemoveTempDir();
}

} // namespace kv

#include "reportcore/LocalFormCollectionInstall.h"

#include "base/UiService.h"
#include "core/KVFile.h"
#include "core/KVProg.h"

#include <QFileInfo>

namespace kv {

namespace {

const QString CrLf = QStringLiteral("\r\n");

} // namespace

FormCollectionInstaller::Result LocalFormCollectionInstall::run(const Options &options)
{
    FormCollectionInstaller::Result nothing;
    if (options.requireWritableFormsDir) {
        // the write test says nothing about a folder that is not there
        if (!ForceFolder(options.formsDir)) {
            ui().messageBox(QStringLiteral("Der Formularordner kann nicht angelegt werden:") + CrLf + options.formsDir,
                            QString(), ButtonOk, DialogIcon::Error);
            return nothing;
        }
        if (!CanWriteFolder(options.formsDir, true))
            return nothing;
    }
    FileDialogRequest request;
    request.title = QStringLiteral("Formularsammlung auswählen");
    request.filter = QStringLiteral("Formularsammlung (*.kvz;*.zip)|*.kvz;*.zip");
    request.initialDir = Prog().ProgramDir() + QStringLiteral("Musterformulare");
    request.fileMustExist = true;
    const QString file = ui().openFileName(request);
    if (file.isEmpty())
        return nothing;
    const BusyCursor busy;
    if (!QFileInfo::exists(file)) {
        ui().messageBox(QStringLiteral("Die gewünschte Formularsammlung wurde nicht gefunden."));
        return nothing;
    }
    FormCollectionInstaller::Target where;
    where.formsDir = options.formsDir;
    where.headerFile = options.headerFile;
    // the mask is decided on the chosen file's full path
    const FormCollectionInstaller::Result result = FormCollectionInstaller::installFile(file, file, where);
    if (!result.readable) {
        ui().messageBox(QStringLiteral("Die Formularsammlung \"%1\" kann nicht installiert werden.").arg(file) + CrLf +
                            result.error,
                        QString(), ButtonOk, DialogIcon::Error);
        return result;
    }
    if (!result.forms.isEmpty())
        ui().messageBox(QString::number(result.forms.size()) +
                        QStringLiteral(" neue Formulare wurden installiert und stehen in der Formular-Auswahl zur "
                                       "Verfügung."));
    if (result.headerInstalled)
        ui().messageBox(QStringLiteral("Ein Zeugniskopf wurde installiert und steht unter\r\"Extras>Zeugnisformular "
                                       "anpassen>Zeugniskopf bearbeiten\"\rzur Verfügung."));
    reportLosses(QFileInfo(file).fileName(), result);
    return result;
}

bool LocalFormCollectionInstall::reportLosses(const QString &name, const FormCollectionInstaller::Result &result)
{
    if (result.complete())
        return true;
    QString text = name + CrLf;
    if (!result.readable) {
        text += QStringLiteral("Die Formularsammlung ist beschädigt und konnte nicht installiert werden.");
        if (!result.error.isEmpty())
            text += CrLf + result.error;
    } else {
        if (!result.error.isEmpty())
            text += QStringLiteral("Die Formularsammlung wurde nicht installiert: ") + result.error;
        if (result.formsSkipped) {
            if (!result.error.isEmpty())
                text += CrLf + CrLf;
            text += QStringLiteral("Der Formularordner kann nicht beschrieben werden; die Formulare wurden nicht "
                                   "installiert.");
        }
        if (!result.refused.isEmpty()) {
            if (!result.error.isEmpty() || result.formsSkipped)
                text += CrLf + CrLf;
            text += QStringLiteral("Diese Einträge der Formularsammlung wurden nicht installiert:");
            for (int i = 0; i < result.refused.size() && i < ListedLosses; ++i)
                text += CrLf + result.refused.at(i).name + QStringLiteral(" (") + result.refused.at(i).reason +
                        QLatin1Char(')');
            if (result.refused.size() > ListedLosses)
                text += CrLf + QStringLiteral("und %1 weitere").arg(result.refused.size() - ListedLosses);
        }
    }
    ui().messageBox(text, QString(), ButtonOk, DialogIcon::Warning);
    return false;
}

} // namespace kv

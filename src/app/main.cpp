// Program entry: environment and password check, update start, splash, main window, message loop.
#include "KVSplash.h"

#include "base/UiService.h"
#include "core/KVProg.h"
#include "core/KVStartup.h"
#include "platform/ui/QtUiService.h"
#include "reports/FormDownload.h"
#include "resources/KVResources.h"

#include "mainwindow/fmain.h"

#include <QApplication>
#include <QIcon>
#include <QLibraryInfo>
#include <QLocale>
#include <QPointer>
#include <QTranslator>

#include <exception>
#include <memory>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    kv::QtUiService &qtUi = kv::InstallQtUi();
    kv::InitResources();
    QCoreApplication::setOrganizationName(QLatin1String(kv::MakerName));
    QCoreApplication::setApplicationName(QStringLiteral("kvx-zensoria"));
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    // Qt's own dialogs (file dialogs, standard buttons) speak German too.
    QTranslator qtTranslator;
    if (qtTranslator.load(QLocale(QLocale::German, QLocale::Germany), QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(&qtTranslator);
    // The drawn icon scales to every size; the bitmap stands in where no SVG support is installed.
    QIcon icon(QStringLiteral(":/icons/kvx-zensoria.svg"));
    if (icon.pixmap(64, 64).isNull())
        icon = QIcon(QStringLiteral(":/icons/kvx-zensoria.png"));
    QApplication::setWindowIcon(icon);

    // The environment exists before anything else; a wrong program password ends the program here,
    // before any window runs and without writing anything.
    kv::TKVProg &prog = kv::Prog();
    prog.Initialise();
    kv::ui().setProductName(prog.ProductName);
    if (!prog.CheckProgramPassword())
        return 1;

    const QString title = QStringLiteral("KVX Zensoria light");
    const QStringList parameters = QCoreApplication::arguments().mid(1);
    if (kv::HandleUpdateStart(parameters, kv::IsUserAdmin()))
        return 0;

    QPointer<kv::TKVSplashFRM> splash = new kv::TKVSplashFRM(title, icon);
    splash->showNow();
    // The splash stays on top: it goes before any question of the start (a protected grade file, a message).
    qtUi.setBeforeQuestion([&splash] {
        if (splash)
            splash->hide();
    });

    int rc = 0;
    {
        std::unique_ptr<kv::TfrmMain> frmMain;
        QString failure;
        try {
            frmMain = std::make_unique<kv::TfrmMain>();
        } catch (const std::exception &e) {
            frmMain.reset();
            failure = QString::fromLocal8Bit(e.what());
        } catch (...) {
            frmMain.reset();
        }
        qtUi.setBeforeQuestion({});
        if (splash)
            splash->deleteLater();
        if (!frmMain) {
            // the start ends, but not without a word
            if (splash)
                splash->hide();
            kv::TaskDialog d;
            d.title = title;
            d.icon = kv::DialogIcon::Error;
            d.instruction = QStringLiteral("Das Programm konnte nicht gestartet werden.");
            d.content = failure.isEmpty() ? QStringLiteral("Das Hauptfenster ließ sich nicht anlegen.")
                                          : QStringLiteral("Das Hauptfenster ließ sich nicht anlegen: ") + failure;
            d.standardButtons = kv::ButtonOk;
            kv::ui().taskDialog(d);
            kv::FinalizeProgramEnvironment();
            return 1;
        }
        kv::ui().setParentWidget(frmMain.get());
        // The form chooser, the customise-forms hub and the header editor reach the download window through this.
        kv::FormDownload::useDownloadWindow(frmMain->document());
        // The start-up update offer may have installed an update and closed the window for the restart.
        if (!frmMain->endedForRestart()) {
            frmMain->show();
            rc = app.exec();
        }
        kv::FormDownload::setRunner({});
        kv::ui().setParentWidget(nullptr);
    }
    kv::FinalizeProgramEnvironment();
    return rc;
}

// Program entry: environment and password check, update start, splash, main window, message loop.
#include "KVSplash.h"

#include "core/KVProg.h"
#include "core/KVStartup.h"
#include "platform/ui/UiService.h"
#include "resources/KVResources.h"

#include <QApplication>
#include <QIcon>
#include <QLocale>
#include <QPointer>

#include <memory>

#if __has_include("mainwindow/fmain.h")
#include "mainwindow/fmain.h"
#define KV_HAVE_MAIN_WINDOW 1
#else
#include <QLabel>
#include <QMainWindow>
#endif

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    kv::InitResources();
    QCoreApplication::setOrganizationName(QLatin1String(kv::MakerName));
    QCoreApplication::setApplicationName(QStringLiteral("kvx-zensoria"));
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const QIcon icon(QStringLiteral(":/icons/kvx-zensoria.png"));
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

    QPointer<TKVSplashFRM> splash = new TKVSplashFRM(title, icon);
    splash->showNow();

    int rc = 0;
    {
#ifdef KV_HAVE_MAIN_WINDOW
        std::unique_ptr<TfrmMain> frmMain;
#else
        std::unique_ptr<QMainWindow> frmMain;
#endif
        try {
#ifdef KV_HAVE_MAIN_WINDOW
            frmMain = std::make_unique<TfrmMain>();
#else
            frmMain = std::make_unique<QMainWindow>();
            frmMain->setObjectName(QStringLiteral("frmMain"));
            frmMain->setWindowTitle(title);
            auto *label = new QLabel(QStringLiteral("Das Hauptfenster folgt."), frmMain.get());
            label->setAlignment(Qt::AlignCenter);
            frmMain->setCentralWidget(label);
            frmMain->resize(900, 600);
#endif
        } catch (...) {
            frmMain.reset();
        }
        if (splash)
            splash->deleteLater();
        if (!frmMain) {
            kv::FinalizeProgramEnvironment();
            return 1;
        }
        kv::ui().setParentWidget(frmMain.get());
        frmMain->show();
        rc = app.exec();
        kv::ui().setParentWidget(nullptr);
    }
    kv::FinalizeProgramEnvironment();
    return rc;
}

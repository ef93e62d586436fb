// From start to a ready main window showing the last grade file: the program environment, the main
// window with its start-up (settings, text modules, opening the class file of 32 pupils x 60 columns),
// shown and painted once. Runs with a private home so no real settings are touched.
#include "../common/BenchClass.h"
#include "core/GradeDocument.h"
#include "core/KVProg.h"
#include "mainwindow/GradeFileCommands.h"
#include "gradefile/GradeFileFormats.h"
#include "mainwindow/fmain.h"

#include <QApplication>
#include <QDir>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace kv;

namespace {

QString writeClass(const QString &folder)
{
    GradeDocument doc;
    benchclass::fill(doc, 32);
    GradeFileCommands(&doc).WriteHeaderCells();
    const QString file = folder + QStringLiteral("/Klasse 7a.zon");
    QString error;
    if (!GradeFileFormats::byExtension(QStringLiteral(".zon"))
             ->save(doc, file, GradeFileCommands::environment(), &error))
        qFatal("save failed: %s", qPrintable(error));
    return file;
}

void startToReadyWindow(benchmark::State &state, QString file)
{
    for (auto _ : state) {
        Prog().Initialise();
        TfrmMain w(TfrmMain::NoStartUp);
        w.FormCreate({file});
        w.show();
        QApplication::processEvents();
        if (w.document().table().rowCount() <= FirstPupilRow)
            qFatal("the class file was not opened");
        state.PauseTiming();
        w.document().setModified(false);
        w.close();
        state.ResumeTiming();
    }
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home(QDir::tempPath() + QStringLiteral("/kvbench-XXXXXX"));
    const QByteArray h = home.path().toUtf8();
    qputenv("HOME", h);
    qputenv("XDG_CONFIG_HOME", h + "/.config");
    qputenv("XDG_DATA_HOME", h + "/.local/share");
    qputenv("XDG_CACHE_HOME", h + "/.cache");
    QStandardPaths::setTestModeEnabled(true);
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("KVX-Bench"));
    QCoreApplication::setApplicationName(QStringLiteral("kvx-zensoria-bench"));
    const QString file = writeClass(home.path());
    benchmark::RegisterBenchmark("start/ready-window-with-class", startToReadyWindow, file)
        ->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

// From start to a ready main window showing the last grade file: the program environment, the main
// window with its start-up (settings, text modules, opening the class file of 32 pupils x 60 columns),
// shown and painted once. Runs with a private home so no real settings are touched.
#include "core/GradeDocument.h"
#include "core/KVProg.h"
#include "gradefile/GradeFileCommands.h"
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
    doc.ResetGradeTable();
    GradeTable &t = doc.table();
    constexpr int columns = 60, pupils = 32;
    t.setSize(columns, FirstPupilRow + pupils);
    for (int c = FirstSubjectCol; c < columns; ++c) {
        const bool text = c % 10 == 0;
        t.setText(c, rowFachkuerzel, text ? QStringLiteral("T-%1").arg(c) : QStringLiteral("F%1").arg(c));
        t.setText(c, rowFeldname, text ? QStringLiteral("Text_%1").arg(c) : QStringLiteral("Note_F%1").arg(c));
        t.setText(c, rowFeldart, text ? QStringLiteral("4") : QStringLiteral("1"));
        t.setText(c, rowBeschreibung, QStringLiteral("Fach %1").arg(c));
    }
    for (int p = 0; p < pupils; ++p) {
        const int r = FirstPupilRow + p;
        t.setText(spSNR, r, QString::number(1000 + p));
        t.setText(spKlasse, r, QStringLiteral("7a"));
        t.setText(spName, r, QStringLiteral("Müller%1").arg(p));
        t.setText(spVorname, r, QStringLiteral("Jörg"));
        t.setText(spSchueler, r, QStringLiteral("Müller%1, Jörg").arg(p));
        for (int c = FirstSubjectCol; c < columns; ++c)
            t.setText(c, r, c % 10 == 0 ? QStringLiteral("Jörg arbeitet im Unterricht aufmerksam mit.")
                                        : QString::number(1 + (p + c) % 6));
    }
    doc.Schuljahr = QStringLiteral("2026/2027");
    doc.Halbjahr = 1;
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
        w.document().GradeFileModified = false;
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

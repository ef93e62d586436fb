// Open and save of a class (32 pupils) and of a whole school (2,000 pupils), 60 columns each, per grade-file
// format. Formats are reached through the format table by extension; add an extension to kFormats to measure it.
#include "core/GradeDocument.h"
#include "gradefile/GradeFileCommands.h"
#include "gradefile/GradeFileFormats.h"
#include "gradefile/GridGradeFile.h"

#include <QApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace kv;

namespace {

const char *const kFormats[] = {".zon"};
constexpr int kColumns = 60;

void fillDocument(GradeDocument &doc, int pupils)
{
    doc.ResetGradeTable();
    GradeTable &t = doc.table();
    t.setSize(kColumns, FirstPupilRow + pupils);
    for (int c = FirstSubjectCol; c < kColumns; ++c) {
        const bool text = c % 10 == 0;
        t.setText(c, rowFachkuerzel, text ? QStringLiteral("T-%1").arg(c) : QStringLiteral("F%1").arg(c));
        t.setText(c, rowFeldname, text ? QStringLiteral("Text_%1").arg(c) : QStringLiteral("Note_F%1").arg(c));
        t.setText(c, rowFeldart, text ? QStringLiteral("4") : QStringLiteral("1"));
        t.setText(c, rowBeschreibung, QStringLiteral("Fach %1").arg(c));
    }
    for (int p = 0; p < pupils; ++p) {
        const int r = FirstPupilRow + p;
        t.setText(spSNR, r, QString::number(1000 + p));
        t.setText(spSchulform, r, QStringLiteral("RS"));
        t.setText(spStufe, r, QStringLiteral("7"));
        t.setText(spKlasse, r, QStringLiteral("7a"));
        t.setText(spName, r, QStringLiteral("Müller%1").arg(p));
        t.setText(spVorname, r, QStringLiteral("Jörg"));
        t.setText(spSchueler, r, QStringLiteral("Müller%1, Jörg").arg(p));
        t.setText(spGeschlecht, r, QStringLiteral("M"));
        t.setText(spGeburtstag, r, QStringLiteral("12.03.1998"));
        t.setText(spGeburtsort, r, QStringLiteral("Hannover"));
        t.setText(spPersonaldaten, r, QStringLiteral("ev.#deutsch#Hauptstr. 1#30159#Hannover#0511 123####"));
        for (int c = FirstSubjectCol; c < kColumns; ++c) {
            if (c % 10 == 0)
                t.setText(c, r, QStringLiteral("Jörg arbeitet im Unterricht aufmerksam und zuverlässig mit."));
            else
                t.setText(c, r, QString::number(1 + (p + c) % 6));
        }
    }
    doc.Schuljahr = QStringLiteral("2009/2010");
    doc.Halbjahr = 1;
    GradeFileCommands(&doc).WriteHeaderCells();
}

QString saveAs(GradeDocument &doc, const QTemporaryDir &dir, const QString &ext)
{
    const QString file = dir.filePath(QStringLiteral("bench") + ext);
    QString error;
    if (!GradeFileFormats::byExtension(ext)->save(doc, file, GradeFileCommands::environment(), &error))
        qFatal("save failed: %s", qPrintable(error));
    return file;
}

void benchSave(benchmark::State &state, QString ext, int pupils)
{
    QTemporaryDir dir;
    GradeDocument doc;
    fillDocument(doc, pupils);
    for (auto _ : state)
        saveAs(doc, dir, ext);
    state.SetItemsProcessed(state.iterations() * pupils);
}

void benchOpen(benchmark::State &state, QString ext, int pupils)
{
    QTemporaryDir dir;
    GradeDocument doc;
    fillDocument(doc, pupils);
    const QString file = saveAs(doc, dir, ext);
    const GradeFileFormat *format = GradeFileFormats::byExtension(ext);
    for (auto _ : state) {
        GradeDocument target;
        bool ok = format->open ? format->open(target, file, GradeFileCommands::environment()) == GradeFileOpenResult::Ok
                               : GridGradeFile::LoadGridFile(target.table(), file);
        if (!ok || target.table().rowCount() != FirstPupilRow + pupils)
            qFatal("open failed");
        benchmark::DoNotOptimize(target.table().rowCount());
    }
    state.SetItemsProcessed(state.iterations() * pupils);
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    for (const char *ext : kFormats) {
        const QString e = QString::fromLatin1(ext);
        for (const auto &[label, pupils] : {std::pair{"class", 32}, std::pair{"school", 2000}}) {
            benchmark::RegisterBenchmark((std::string("save/") + ext + "/" + label).c_str(), benchSave, e, pupils)
                ->Unit(benchmark::kMillisecond);
            benchmark::RegisterBenchmark((std::string("open/") + ext + "/" + label).c_str(), benchOpen, e, pupils)
                ->Unit(benchmark::kMillisecond);
        }
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

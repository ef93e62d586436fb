// The whole path a teacher starts, as one process: open a class file from disk with the grade-file reader,
// read the report form and write every pupil's report into one PDF file through the report job.
//
//   kv_classpdf make <pupils> <class.zon> [<texts.json>]  writes a class of that many pupils (15 grades, three
//                                                       report texts of about 270 words each) and, when asked,
//                                                       the same data as JSON (for the comparison document)
//   kv_classpdf pdf <class.zon> <form.zoz> <out.pdf> [--threads N] [--rounds R]
//                                                       the reports as one PDF; R rounds in one process print
//                                                       each round's time in ms (the first is the cold one);
//                                                       N threads (0: one per core; default: the job's)
#include "core/GradeDocument.h"
#include "gradefile/GradeFileFormats.h"
#include "gradefile/GridGradeFile.h"
#include "gradefile/XmlGradeFile.h"
#include "reportcore/ReportJob.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstdio>
#include <cstdlib>
#include <future>

using namespace kv;

namespace {

const QString Marker = QStringLiteral("KVX-ZONoten_1");

const char *const Subjects[] = {"DE", "EN", "FR", "MA", "PH", "CH", "BI", "EK",
                                "GE", "PO", "RE", "KU", "MU", "SP", "IF"};
const char *const TextFields[] = {"AV", "SV", "BEM"};

const char *const FirstNames[] = {"Lena",   "Jonas",      "Mia",   "Leon",  "Emma",   "Finn",   "Hannah", "Paul",
                                  "Sophie", "Lukas",      "Marie", "Felix", "Emilia", "Elias",  "Lea",    "Noah",
                                  "Clara",  "Maximilian", "Ida",   "Jakob", "Greta",  "Moritz", "Frieda", "Anton"};
const char *const LastNames[] = {"Müller", "Schmidt", "Schneider", "Fischer", "Weber",   "Meyer",      "Wagner",
                                 "Becker", "Schulz",  "Hoffmann",  "Schäfer", "Koch",    "Bauer",      "Richter",
                                 "Klein",  "Wolf",    "Schröder",  "Neumann", "Schwarz", "Zimmermann", "Braun",
                                 "Krüger", "Hofmann", "Hartmann",  "Lange",   "Schmitt", "Werner",     "Krause"};

// Sentences of the three report texts; "%1" is the pupil's first name.
const char *const WorkSentences[] = {
    "%1 arbeitete im vergangenen Schulhalbjahr überwiegend konzentriert, ausdauernd und zuverlässig mit.",
    "Aufgaben wurden von %1 sorgfältig, vollständig und meist in angemessener Zeit erledigt.",
    "Im Unterricht brachte %1 häufig eigene Ideen ein und beteiligte sich mit durchdachten Beiträgen am Gespräch.",
    "Bei schwierigen Aufgaben ließ sich %1 nicht entmutigen, sondern suchte selbstständig nach einem Lösungsweg.",
    "Die Hausaufgaben lagen regelmäßig vor und waren in der Regel sauber und übersichtlich gestaltet.",
    "In Gruppenarbeiten übernahm %1 gern Verantwortung und achtete darauf, dass die Ergebnisse pünktlich vorlagen.",
    "Manchmal ließ sich %1 von Mitschülerinnen und Mitschülern ablenken und brauchte dann eine kurze Erinnerung.",
    "Arbeitsmaterialien waren vollständig vorhanden und wurden ordentlich geführt.",
    "Neue Inhalte erfasste %1 zügig und konnte sie auf veränderte Aufgabenstellungen übertragen.",
    "Beim Vortragen von Ergebnissen sprach %1 deutlich, frei und gut gegliedert.",
    "Im Umgang mit digitalen Medien zeigte %1 Geschick und half anderen bei technischen Fragen.",
    "Für die Zukunft wünschen wir %1, dass die erfreuliche Arbeitshaltung beibehalten wird.",
};
const char *const SocialSentences[] = {
    "%1 begegnete Mitschülerinnen, Mitschülern und Lehrkräften stets freundlich, offen und respektvoll.",
    "Vereinbarte Regeln des Zusammenlebens in der Klasse hielt %1 zuverlässig ein.",
    "In Konfliktsituationen blieb %1 ruhig und trug mit eigenen Vorschlägen zu einer fairen Lösung bei.",
    "Neue Kinder in der Klasse nahm %1 hilfsbereit auf und zeigte ihnen das Schulgebäude.",
    "Als Klassensprecherin oder Klassensprecher vertrat %1 die Anliegen der Klasse sachlich und engagiert.",
    "Bei Ausflügen und Projekttagen verhielt sich %1 umsichtig und übernahm kleine Aufgaben für die Gruppe.",
    "Kritik nahm %1 an und setzte Hinweise zum eigenen Verhalten im Schulalltag um.",
    "Gegenüber Schwächeren zeigte %1 Rücksicht und bot von sich aus Unterstützung an.",
    "Im Klassenrat äußerte %1 die eigene Meinung klar, hörte aber auch anderen aufmerksam zu.",
    "Die Pausen verbrachte %1 meist mit einer festen Gruppe von Freundinnen und Freunden.",
    "Mit dem Eigentum anderer und mit den Einrichtungen der Schule ging %1 sorgsam um.",
    "Insgesamt trug %1 wesentlich zu einer guten Gemeinschaft in der Klasse bei.",
};
const char *const RemarkSentences[] = {
    "%1 nahm im ersten Halbjahr erfolgreich an der Arbeitsgemeinschaft Schulgarten teil.",
    "Beim Vorlesewettbewerb der Jahrgangsstufe erreichte %1 einen beachtlichen zweiten Platz.",
    "Die Teilnahme am Förderkurs Mathematik hat sich positiv auf die Leistungen ausgewirkt.",
    "%1 engagierte sich im Schulsanitätsdienst und war bei Sportfesten zuverlässig im Einsatz.",
    "Im Fach Kunst gestaltete %1 ein Plakat für die Ausstellung im Foyer der Schule.",
    "Das Betriebspraktikum in einer Tischlerei hat %1 mit großem Interesse absolviert.",
    "Die Fehlzeiten waren gering; alle Versäumnisse wurden ordnungsgemäß entschuldigt.",
    "Im Schulchor wirkte %1 beim Weihnachtskonzert und beim Sommerfest mit.",
    "Die Lernentwicklungsgespräche mit den Eltern verliefen offen und vertrauensvoll.",
    "%1 vertrat die Schule beim Kreisentscheid im Tischtennis mit sportlichem Ehrgeiz.",
    "Im Rahmen der Medienscouts unterstützte %1 jüngere Schülerinnen und Schüler.",
    "Die Versetzung in die nächste Jahrgangsstufe ist nach derzeitigem Stand nicht gefährdet.",
};

// A report text of about `words` words: sentences of the pool in an order of the pupil's own.
QString reportText(const char *const *pool, int poolSize, const QString &name, int pupil, int field, int words)
{
    quint32 seed = quint32(pupil * 7919 + field * 104729 + 1);
    QStringList sentences;
    int count = 0;
    while (count < words) {
        seed = seed * 1103515245u + 12345u;
        const QString s = QString::fromUtf8(pool[(seed >> 16) % quint32(poolSize)]).replace(QLatin1String("%1"), name);
        count += int(s.count(QLatin1Char(' '))) + 1;
        sentences << s;
    }
    return sentences.join(QLatin1Char(' '));
}

int makeClass(int pupils, const QString &file, const QString &jsonFile)
{
    GradeDocument doc;
    doc.ResetGradeTable();
    GradeTable &t = doc.table();
    const int cols = FirstSubjectCol + 15 + 3;
    t.setSize(cols, FirstPupilRow + pupils);
    for (int c = 0; c < PupilColumnCount; ++c)
        t.setText(c, rowFachkuerzel, SchuelerspalteTitle(c));
    for (int i = 0; i < 15; ++i) {
        const int c = FirstSubjectCol + i;
        t.setText(c, rowFachkuerzel, QString::fromLatin1(Subjects[i]));
        t.setText(c, rowFeldname, QStringLiteral("Note_") + QString::fromLatin1(Subjects[i]));
        t.setText(c, rowFeldart, QStringLiteral("1"));
    }
    for (int i = 0; i < 3; ++i) {
        const int c = FirstSubjectCol + 15 + i;
        t.setText(c, rowFachkuerzel, QStringLiteral("T-") + QString::fromLatin1(TextFields[i]));
        t.setText(c, rowFeldname, QStringLiteral("Text_") + QString::fromLatin1(TextFields[i]));
        t.setText(c, rowFeldart, QStringLiteral("4"));
    }
    t.applyStandardFixedCounts();
    QJsonArray json;
    for (int p = 0; p < pupils; ++p) {
        const int r = FirstPupilRow + p;
        const QString vorname = QString::fromUtf8(FirstNames[p % std::size(FirstNames)]);
        const QString name = QString::fromUtf8(LastNames[(p * 5 + p / 24) % std::size(LastNames)]);
        t.setText(spSNR, r, QString::number(p + 1));
        t.setText(spSchulform, r, QStringLiteral("RS"));
        t.setText(spStufe, r, QStringLiteral("7"));
        t.setText(spKlasse, r, QStringLiteral("7a"));
        t.setText(spName, r, name);
        t.setText(spVorname, r, vorname);
        t.setText(spSchueler, r, name + QStringLiteral(", ") + vorname);
        t.setText(spGeburtstag, r,
                  QStringLiteral("%1.%2.2013")
                      .arg(1 + p % 28, 2, 10, QLatin1Char('0'))
                      .arg(1 + p % 12, 2, 10, QLatin1Char('0')));
        t.setText(spGeburtsort, r, QStringLiteral("Musterstadt"));
        QJsonArray grades;
        for (int i = 0; i < 15; ++i) {
            const QString g = QString::number(1 + (i * 3 + p) % 5);
            t.setText(FirstSubjectCol + i, r, g);
            grades.append(g);
        }
        const char *const *pools[] = {WorkSentences, SocialSentences, RemarkSentences};
        QJsonArray texts;
        for (int i = 0; i < 3; ++i) {
            const QString text = reportText(pools[i], 12, vorname, p, i, 90);
            t.setText(FirstSubjectCol + 15 + i, r, text);
            texts.append(text);
        }
        json.append(QJsonObject{{QStringLiteral("name"), name},
                                {QStringLiteral("vorname"), vorname},
                                {QStringLiteral("grades"), grades},
                                {QStringLiteral("texts"), texts}});
    }
    doc.Schuljahr = QStringLiteral("2025/2026");
    doc.Halbjahr = 1;
    doc.Ausstellungsdatum = QStringLiteral("30.01.2026");
    doc.WriteHeaderCells(Marker, QString());
    GridGradeFile::KeepMarkRecords(t);
    GradeFileEnvironment env;
    env.productName = QStringLiteral("KVX Zensoria light");
    env.productVersion = QStringLiteral("1.0.0.0");
    QString error;
    if (!GradeFileFormats::byExtension(QStringLiteral(".zon"))->save(doc, file, env, &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    if (!jsonFile.isEmpty()) {
        QFile f(jsonFile);
        if (!f.open(QIODevice::WriteOnly) || f.write(QJsonDocument(json).toJson(QJsonDocument::Compact)) < 0)
            return 1;
    }
    return 0;
}

// Opens the class file as the program does (grid reader, then the file header) and writes the reports.
bool writeReports(const QString &classFile, const QString &form, const QString &pdf, int threads, int *printed)
{
    GradeDocument doc;
    QString error;
    if (!GridGradeFile::LoadGridFile(doc.table(), classFile, &error) || doc.table().text(0, rowFeldname) != Marker) {
        std::fprintf(stderr, "cannot read %s: %s\n", qPrintable(classFile), qPrintable(error));
        return false;
    }
    GridGradeFile::KeepMarkRecords(doc.table());
    doc.ReadHeaderCells();
    doc.ApplyBasicLayout();
    // the school's data come from the program's settings, not from the class file
    doc.Schulname1 = QStringLiteral("Realschule am Musterweg");
    doc.Ausstellungsort = QStringLiteral("Musterstadt");
    doc.NotenAlsTextDrucken = true;
    doc.SyncReportData();
    ReportJob job(doc, form);
    if (threads >= 0)
        job.setThreads(threads);
    if (!job.writePdf(pdf)) {
        std::fprintf(stderr, "%s\n", qPrintable(job.errorString()));
        return false;
    }
    *printed = job.printedCount();
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() >= 4 && args[1] == QLatin1String("make"))
        return makeClass(args[2].toInt(), args[3], args.value(4));
    if (args.size() >= 5 && args[1] == QLatin1String("pdf")) {
        int threads = -1; // the report job's own choice
        int rounds = 1;
        for (int i = 5; i + 1 < args.size(); i += 2) {
            if (args[i] == QLatin1String("--threads"))
                threads = args[i + 1].toInt();
            else if (args[i] == QLatin1String("--rounds"))
                rounds = qMax(1, args[i + 1].toInt());
        }
        // The program has its fonts ready long before a teacher prints: the font database is set up beside
        // the reading of the class, as the program's window would have done.
        auto fonts = std::async(std::launch::async, [] { QFontDatabase::families(); });
        for (int round = 0; round < rounds; ++round) {
            QElapsedTimer timer;
            timer.start();
            int printed = 0;
            if (!writeReports(args[2], args[3], args[4], threads, &printed))
                return 1;
            if (rounds > 1)
                std::printf("round %d: %.2f ms, %d reports\n", round + 1, timer.nsecsElapsed() / 1e6, printed);
        }
        // The PDF is complete and on the disk. The program itself stays open after writing reports; tearing
        // down the toolkit, its font caches and the class here would only measure the end of this tool.
        std::fflush(stdout);
        std::_Exit(0);
    }
    std::fprintf(stderr, "usage: kv_classpdf make <pupils> <class.zon> [<texts.json>]\n"
                         "       kv_classpdf pdf <class.zon> <form.zoz> <out.pdf> [--threads N] [--rounds R]\n");
    return 2;
}

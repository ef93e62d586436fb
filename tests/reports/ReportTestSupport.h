#pragma once
// A class of three pupils with the subject, text and absence columns the pattern forms use, and small
// helpers around the pattern forms and the PDF tools.
#include "core/GradeDocument.h"
#include "wp/render/WpRichText.h"

#include <QString>
#include <QStringList>

namespace reporttest {

QString patternForm(const QString &name); // full path of a generated pattern form (the build keeps them before packing)
QString patternHeader();                  // the pattern report header
// Three pupils: Anna Becker (row 4), Ben Çelik (row 5), Clara Dorn (row 6); Halbjahr 1.
void fillClass(kv::GradeDocument &doc);
// Column of a key (test setup shortcut).
int column(const kv::GradeDocument &doc, const QString &key);
// Runs a program with arguments; its standard output (empty when it failed).
QString run(const QString &program, const QStringList &arguments);
int pdfPages(const QString &pdf);
QString pdfText(const QString &pdf);
QString pdfTitle(const QString &pdf);
// A line of pdfinfo's answer ("Producer", "Creator", ...), without the key.
QString pdfInfo(const QString &pdf, const QString &key);
// What pdfinfo and pdftotext wrote to their error output about the file, and their exit codes when not 0;
// empty when both read it cleanly.
QString pdfToolErrors(const QString &pdf);
// Whether every object the cross-reference table lists as in use starts where the table says.
bool pdfOffsetsHold(const QString &pdf);
// The first selection text (hyperlink) on page 1, found by hit testing where it is drawn; invalid when none.
kv::wp::WpHit findSelectionText(kv::wp::WpRichText &view);

} // namespace reporttest

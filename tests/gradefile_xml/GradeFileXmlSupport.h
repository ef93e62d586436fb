#pragma once
// Shared helpers of the XML and zipped grade-file tests: sample tables and comparisons.
#include "core/GradeDocument.h"

#include <QString>

#include <random>

namespace kvtest {

// A class table: header values, subject columns with kinds, descriptions and widths, pupils with marks.
void fillSampleClass(kv::GradeDocument &doc, int pupils = 3, int subjects = 5);
// A random table of umlauts, "#", empty cells and marks.
void fillRandomTable(kv::GradeDocument &doc, std::mt19937 &rng);
// Compares what the file formats keep; returns "" when equal, else the first difference.
QString compareTables(const kv::GradeDocument &expected, const kv::GradeDocument &actual);
// Runs a program; returns its exit code (or -1) and its output in *out.
int runTool(const QString &program, const QStringList &args, QByteArray *out = nullptr);

} // namespace kvtest

#pragma once
// Pupils from a dBase table of the school office: the field names the office programs use are mapped onto the
// pupil's master data, and every record (or those of one class) is placed in the grade table.
#include "exchange/PupilPlacement.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace kv {

class DbfReader;
class GradeDocument;

namespace DbasePupilImport {

// The filter value that admits every class.
inline QString allClasses()
{
    return QStringLiteral("<alle>");
}

// The classes of the table's records that are not deleted, in the order they first appear (without regard to
// case), without empty ones.
QStringList classes(const DbfReader &table);
// Reads one record. False when it lacks name or first name, or belongs to another class than classFilter
// (exact comparison; "<alle>" admits all).
bool readRecord(const DbfReader &table, int record, const QString &classFilter, PupilMasterData &pupil);
// Places every record that is not deleted; stop() is asked after each imported pupil and ends the run when
// it returns true. progress(record) follows every record.
PupilImportResult run(GradeDocument &doc, const DbfReader &table, const QString &classFilter,
                      const std::function<bool()> &stop = {}, const std::function<void(int)> &progress = {});

} // namespace DbasePupilImport
} // namespace kv

#pragma once
// Small builders for grade documents used by the core tests.
#include "core/GradeDocument.h"

#include <QStringList>

namespace coretest {

// Appends a subject column with title, key and kind; returns its index.
inline int addColumn(kv::GradeDocument &doc, const QString &title, const QString &key, int kind)
{
    kv::GradeTable &t = doc.table();
    const int col = t.colCount();
    t.setColCount(col + 1);
    t.setText(col, kv::rowFachkuerzel, title);
    t.setText(col, kv::rowFeldname, key);
    t.setText(col, kv::rowFeldart, kind ? QString::number(kind) : QString());
    return col;
}

// Appends a pupil row: class, name, first name, birth date; returns its row.
inline int addPupil(kv::GradeDocument &doc, const QString &klasse, const QString &name, const QString &vorname,
                    const QString &geburtstag)
{
    kv::GradeTable &t = doc.table();
    const int row = t.rowCount();
    t.setRowCount(row + 1);
    t.setText(kv::spKlasse, row, klasse);
    t.setText(kv::spName, row, name);
    t.setText(kv::spVorname, row, vorname);
    t.setText(kv::spSchueler, row, name + QStringLiteral(", ") + vorname);
    t.setText(kv::spGeburtstag, row, geburtstag);
    return row;
}

} // namespace coretest

#pragma once
// One cell of the grade table: its text, the mark (Anmerkung: 1, 2, 99, or 0 for none) and an opaque blob
// that file formats may use to keep what they do not interpret. All three travel together when rows or
// columns are inserted, deleted, moved or sorted.
#include <QByteArray>
#include <QString>

namespace kv {

struct GradeCell
{
    QString text;
    int mark = 0;
    QByteArray extra;

    bool isEmpty() const { return text.isEmpty() && mark == 0 && extra.isEmpty(); }
    friend bool operator==(const GradeCell &a, const GradeCell &b)
    {
        return a.text == b.text && a.mark == b.mark && a.extra == b.extra;
    }
};

} // namespace kv

#pragma once
// The class the benchmarks measure with: `pupils` pupils and 60 columns (every tenth a text column with a
// sentence, the others grades; some cells marked), as a real class file holds them.
#include "core/GradeDocument.h"

namespace benchclass {

constexpr int Columns = 60;

inline void fill(kv::GradeDocument &doc, int pupils)
{
    using namespace kv;
    doc.ResetGradeTable();
    GradeTable &t = doc.table();
    t.setSize(Columns, FirstPupilRow + pupils);
    for (int c = FirstSubjectCol; c < Columns; ++c) {
        const bool text = c % 10 == 0;
        t.setText(c, rowFachkuerzel, text ? QStringLiteral("T-%1").arg(c) : QStringLiteral("F%1").arg(c));
        t.setText(c, rowFeldname, text ? QStringLiteral("Text_%1").arg(c) : QStringLiteral("Note_F%1").arg(c));
        t.setText(c, rowFeldart, text ? QStringLiteral("4") : QStringLiteral("1"));
        t.setText(c, rowBeschreibung, QStringLiteral("Fach %1").arg(c));
        t.setColWidth(c, 35);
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
        for (int c = FirstSubjectCol; c < Columns; ++c) {
            if (c % 10 == 0)
                t.setText(c, r, QStringLiteral("Jörg arbeitet im Unterricht aufmerksam und zuverlässig mit."));
            else
                t.setText(c, r, QString::number(1 + (p + c) % 6));
            if (c % 7 == 0)
                t.setMark(c, r, 1);
        }
    }
    doc.Schuljahr = QStringLiteral("2009/2010");
    doc.Halbjahr = 1;
}

} // namespace benchclass

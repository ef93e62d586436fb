#pragma once
// The pages a report template prepared: every object with its place on its page (pixels at 96 dpi from the
// paper's top left corner), its texts resolved. Preview, printing and PDF all paint these pages; edits of texts,
// ticks of check boxes and deleted pages live here and never reach the template.
#include "report/FrTemplate.h"

#include <QList>
#include <QSizeF>

namespace kv::report {

struct FrPreparedObject
{
    FrObject object; // rect on the page; text with its expressions resolved; check box state resolved
    int parent = 0;  // objects printed by one band share this number
};

struct FrPreparedPage
{
    QSizeF paperMm; // paper size in millimetres
    QSizeF size;    // the same in pixels at 96 dpi
    QList<FrPreparedObject> objects;
};

class FrPreparedReport
{
public:
    QList<FrPreparedPage> pages;
    // Notes of the engine while preparing (values it could not work out), German.
    QStringList warnings;

    int pageCount() const { return int(pages.size()); }
    void clear()
    {
        pages.clear();
        warnings.clear();
    }
    // Removes page `index` when it is not the last one left.
    bool deletePage(int index);
    // The topmost memo or check box at `point` (pixels at 96 dpi) of page `index`, the objects a click acts on;
    // -1 for none.
    int objectAt(int index, const QPointF &point) const;
    // A check box click: unticks the check boxes with the same parent and tag when the tag is at least 1,
    // then gives the clicked one the opposite of its state before.
    void toggleCheckBox(int index, int object);
};

} // namespace kv::report

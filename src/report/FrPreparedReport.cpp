/*
 * Edits the pages the engine prepared, in ways the preview needs: deleting a page, hit-testing a
 * click, and toggling check boxes that can act as one-of-many groups.
 */
#include "report/FrPreparedReport.h"

namespace kv::report {

bool FrPreparedReport::deletePage(int index)
{
    // The last remaining page cannot be deleted, so a report never ends up empty this way.
    if (pages.size() <= 1 || index < 0 || index >= pages.size())
        return false;
    pages.removeAt(index);
    return true;
}

int FrPreparedReport::objectAt(int index, const QPointF &point) const
{
    if (index < 0 || index >= pages.size())
        return -1;
    const QList<FrPreparedObject> &objects = pages.at(index).objects;
    // Searches from the end of the list because later objects are painted over earlier ones, so
    // the topmost one is found first.
    for (int i = int(objects.size()) - 1; i >= 0; --i) {
        // only texts and check boxes answer a click: a line, frame or picture laid over them must not catch it
        const FrObject::Kind kind = objects.at(i).object.kind;
        if (kind != FrObject::Kind::Memo && kind != FrObject::Kind::CheckBox)
            continue;
        // normalized copes with negative sizes, and 2 pixels of slack on each side make thin
        // objects easier to hit.
        const QRectF r = objects.at(i).object.rect.normalized().adjusted(-2, -2, 2, 2);
        if (r.contains(point))
            return i;
    }
    return -1;
}

void FrPreparedReport::toggleCheckBox(int index, int object)
{
    if (index < 0 || index >= pages.size())
        return;
    QList<FrPreparedObject> &objects = pages[index].objects;
    if (object < 0 || object >= objects.size() || objects.at(object).object.kind != FrObject::Kind::CheckBox)
        return;
    const bool was = objects.at(object).object.checked;
    const int tag = objects.at(object).object.tag;
    const int parent = objects.at(object).parent;
    // For a tag of 1 or more, the boxes sharing parent and tag work as a group. Clicking an
    // unticked member ticks it and unticks the rest. Clicking the ticked member unticks the whole
    // group, because the clicked box itself is cleared first and then set to the opposite of its
    // old state.
    if (tag >= 1)
        for (FrPreparedObject &o : objects)
            if (o.parent == parent && o.object.kind == FrObject::Kind::CheckBox && o.object.tag == tag)
                o.object.checked = false;
    objects[object].object.checked = !was;
}

} // namespace kv::report

#pragma once
// The picture commands of the word-processor windows: "Bild einfügen" at the caret or placed freely on the
// page (the file chosen in the program's open dialog), and the commands on the picture selected in a view.
#include "wp/model/WpPictures.h"

#include <QPoint>
#include <QString>

namespace kv::wp {

class WpPagedView;

class WpPictureCommands
{
public:
    // Filter of the picture dialog.
    static QString filter();

    // Asks for a picture file (starting in *dialogDir when given, which then becomes the chosen file's
    // folder) and inserts it: in the text at the caret, or placed freely on the page beside the caret's
    // line. A file that is no readable picture is named in a German message and nothing is inserted.
    // Returns whether a picture was inserted.
    static bool insertFromDialog(WpPagedView &view, bool freelyPlaced, QString *dialogDir = nullptr);
    // The same without the dialog; `placement` as WpPictures.
    static bool insertFile(WpPagedView &view, const QString &fileName, WpPictures::Placement placement);

    // For the context menu of a window: when a picture stands at the point (viewport coordinates) it is
    // selected and its menu ("Hinter dem Text"/"Vor dem Text", "Bild löschen") opens; false otherwise.
    static bool popupPictureMenu(WpPagedView &view, const QPoint &viewportPos);
    // On the picture selected in the view; false when none is selected or nothing changed.
    static bool toggleBehindText(WpPagedView &view);
    static bool removeSelected(WpPagedView &view);
};

} // namespace kv::wp

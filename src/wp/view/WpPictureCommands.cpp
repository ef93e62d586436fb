/*
 * Connects the window commands to a paged view's picture handling. insertFromDialog asks the UI
 * service for a file and passes it to insertFile. insertFile works out a starting point for a
 * freely placed picture from the caret's laid-out rectangle, inserts the file through WpPictures
 * on the view's editor, then reformats the document and calls edited() on the view. The remaining
 * commands forward to the view's WpPictureSelection.
 */
#include "wp/view/WpPictureCommands.h"

#include "base/UiService.h"
#include "wp/render/WpRichText.h"
#include "wp/view/WpLayoutCaret.h"
#include "wp/view/WpPagedView.h"
#include "wp/view/WpPictureSelection.h"

#include <QFileInfo>

namespace kv::wp {

QString WpPictureCommands::filter()
{
    return QStringLiteral("Bilder (*.bmp;*.jpg;*.wmf)|*.bmp;*.jpg;*.wmf");
}

bool WpPictureCommands::insertFromDialog(WpPagedView &view, bool freelyPlaced, QString *dialogDir)
{
    FileDialogRequest request;
    request.title = QStringLiteral("Bild einfügen");
    request.filter = filter();
    // dialogDir is both input and output: it sets the folder the dialog starts in and is updated
    // only after a file was chosen.
    if (dialogDir)
        request.initialDir = *dialogDir;
    const QString file = ui().openFileName(request);
    if (file.isEmpty())
        return false;
    if (dialogDir)
        *dialogDir = QFileInfo(file).absolutePath();
    return insertFile(view, file, freelyPlaced ? WpPictures::Placement::OnPage : WpPictures::Placement::InText);
}

bool WpPictureCommands::insertFile(WpPagedView &view, const QString &fileName, WpPictures::Placement placement)
{
    WpEditor &editor = view.editor();
    WpRichText &rt = *view.richText();
    // a picture placed on the page starts at the left margin beside the caret's line
    QPointF placeAt;
    // Any other case leaves placeAt at (0, 0), including a null caret, an invalid caret rectangle
    // or a caret part that is not negative.
    if (placement == WpPictures::Placement::OnPage && !editor.caret().isNull()) {
        const WpPageRect caret = WpLayoutCaret(rt.layout(), rt.document()).caretRect(editor.caret());
        if (caret.isValid() && editor.caret().part < 0) {
            const WpPageFormat &f = rt.document().pageFormat;
            // The y offset is the caret line's top minus the top margin, with a negative margin
            // counted as 0 and the result clamped at 0. For example, top 2000 and margin 1440 give
            // 560; top 1000 with margin 1440 gives 0.
            placeAt = QPointF(0, qMax(0.0, caret.rect.top() - qMax(0, f.marginTop)));
        }
    }
    QString error;
    if (!WpPictures::insertFile(editor, fileName, placement, &error, placeAt)) {
        // A failure that leaves the error empty shows no message and still returns false.
        if (!error.isEmpty())
            ui().messageBox(error);
        return false;
    }
    // The layout is rebuilt before edited(), so the view's repaint and caret update already see
    // the new picture.
    rt.reformat();
    view.edited();
    return true;
}

bool WpPictureCommands::popupPictureMenu(WpPagedView &view, const QPoint &viewportPos)
{
    return view.pictureSelection().popupMenu(viewportPos, view.viewport()->mapToGlobal(viewportPos));
}

bool WpPictureCommands::toggleBehindText(WpPagedView &view)
{
    return view.pictureSelection().toggleBehindText();
}

bool WpPictureCommands::removeSelected(WpPagedView &view)
{
    return view.pictureSelection().removePicture();
}

} // namespace kv::wp

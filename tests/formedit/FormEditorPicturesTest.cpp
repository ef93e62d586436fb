// Pictures of the form editor, its menus and its tool windows for a visual check; written only when
// KV_DIALOG_PICTURES names a folder.
#include "ReportTestSupport.h"
#include "platform/ui/RecordingUi.h"
#include "reportcore/KVWPT.h"
#include "reports/fKVWPFormularEdit.h"
#include "reports/fWPDatenfeld.h"
#include "reports/fWPFormularfeld.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPixmap>

using namespace kv;

namespace {

// Writes one picture as "<name>.png" into the folder that KV_DIALOG_PICTURES names, creating that
// folder first (mkpath also succeeds when it already exists); a picture that cannot be written
// fails the test at once.
void save(const QPixmap &pixmap, const QString &name)
{
    const QString folder = qEnvironmentVariable("KV_DIALOG_PICTURES");
    QDir().mkpath(folder);
    ASSERT_TRUE(pixmap.save(QDir(folder).filePath(name + QStringLiteral(".png"))));
}

// A menu as it drops down: every item with its shortcut, disabled items grey.
QPixmap menuPicture(QMenu *menu)
{
    // A menu that has not been popped up has no final size yet; polishing and adjusting its size
    // first makes the grab hold every item rather than a default-sized or empty widget.
    menu->ensurePolished();
    menu->adjustSize();
    return menu->grab();
}

} // namespace

TEST(FormEditorPictures, GrabTheWindowItsMenusAndToolWindows)
{
    // Without the variable the test is skipped, so an ordinary test run writes no files.
    if (qEnvironmentVariableIsEmpty("KV_DIALOG_PICTURES"))
        GTEST_SKIP() << "KV_DIALOG_PICTURES not set";
    RecordingUi ui;
    TfrmKVWPFormularEdit e;
    // Equal printer margins and a printer name, so the window picture shows the printer guides as
    // the form editor draws them.
    e.setPrinterForGuides(PrinterMargins{0.42, 0.42, 0.42, 0.42}, QStringLiteral("Laserdrucker"));
    e.FieldKeys = QStringList({"Note_DE@zeugnis", "Note_MA@zeugnis", "Text_AV@zeugnis"});
    e.LoadFormular(reporttest::patternForm(QStringLiteral("ZOL_Zeugnis_GS_Noten.zoz")));
    // The three document variables give the page more to paint than text, so the guides show in
    // the pictures as they do in the page painting test.
    SetRTFVariable(e.document(), QStringLiteral("FLZMK"), QStringLiteral("10.5;21"));
    SetRTFVariable(e.document(), QStringLiteral("ADF"), QStringLiteral("2;4.5"));
    SetRTFVariable(e.document(), QStringLiteral("Vorschrift"), QStringLiteral("Vorgeschriebenes Muster"));
    e.document().document().pageFormat.marginFooter = 283; // 0.5 cm: the printable area shows
    e.resize(1100, 800);
    e.show();
    // Whole-page zoom, followed by processEvents, lets the window lay out and paint before the
    // grab; without the event round the picture can show an unpainted page.
    e.btZoomPageClick();
    QApplication::processEvents();
    save(e.grab(), QStringLiteral("formedit-window"));
    // One picture per top-level menu, named after the menu text with its '&' accelerator markers
    // removed, so "&Datei" becomes "formedit-menu-Datei".
    for (QAction *menu : e.menuBar()->actions())
        if (menu->menu())
            save(menuPicture(menu->menu()), QStringLiteral("formedit-menu-") + menu->text().remove(QLatin1Char('&')));
    // A second pass goes one level down: each item of a top-level menu that opens a submenu gets a
    // picture of that submenu.
    for (QAction *item : e.menuBar()->actions())
        if (item->menu())
            for (QAction *sub : item->menu()->actions())
                if (sub->menu())
                    save(menuPicture(sub->menu()),
                         QStringLiteral("formedit-submenu-") + sub->text().remove(QLatin1Char('&')));
    save(menuPicture(e.popupMenu()), QStringLiteral("formedit-popup"));

    // Opening the form field window also switches the field markers on, so the last window
    // picture, taken at 100 % zoom, shows them.
    e.mnuDatenfeldClick();
    e.mnuFormularfeldClick();
    QApplication::processEvents();
    save(e.datenfeldWindow()->grab(), QStringLiteral("formedit-datenfeld"));
    save(e.formularfeldWindow()->grab(), QStringLiteral("formedit-formularfeld"));
    e.btZoom100Click();
    QApplication::processEvents();
    save(e.grab(), QStringLiteral("formedit-window-markers"));
}

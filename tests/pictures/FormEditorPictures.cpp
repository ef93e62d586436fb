// Pictures of the form editor, its menus and its tool windows for a visual check; written only when
// KV_DIALOG_PICTURES names a folder.
#include "ModalHelper.h"
#include "ReportTestSupport.h"
#include "platform/ui/RecordingUi.h"
#include "reportcore/KVWPT.h"
#include "reports/fKVWPFormularEdit.h"
#include "reports/fWPDatenfeld.h"
#include "reports/fWPFormularfeld.h"
#include "wp/model/WpEditor.h"
#include "wp/view/WpPagedView.h"
#include "wp/view/dialogs/WpFindReplaceDialog.h"
#include "wp/view/dialogs/WpHeaderFooterDialog.h"
#include "wp/view/dialogs/WpInsertTableDialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPixmap>
#include <QTemporaryDir>

using namespace kv;

namespace {

void save(const QPixmap &pixmap, const QString &name)
{
    const QString folder = qEnvironmentVariable("KV_DIALOG_PICTURES");
    QDir().mkpath(folder);
    ASSERT_TRUE(pixmap.save(QDir(folder).filePath(name + QStringLiteral(".png"))));
}

// A menu as it drops down: every item with its shortcut, disabled items grey.
QPixmap menuPicture(QMenu *menu)
{
    menu->ensurePolished();
    menu->adjustSize();
    return menu->grab();
}

} // namespace

TEST(FormEditorPictures, GrabTheWindowItsMenusAndToolWindows)
{
    if (qEnvironmentVariableIsEmpty("KV_DIALOG_PICTURES"))
        GTEST_SKIP() << "KV_DIALOG_PICTURES not set";
    RecordingUi ui;
    TfrmKVWPFormularEdit e;
    e.setPrinterForGuides(PrinterMargins{0.42, 0.42, 0.42, 0.42}, QStringLiteral("Laserdrucker"));
    e.FieldKeys = QStringList({"Note_DE@zeugnis", "Note_MA@zeugnis", "Text_AV@zeugnis"});
    e.LoadFormular(reporttest::patternForm(QStringLiteral("Zeugnis GS Noten.zoz")));
    SetRTFVariable(e.document(), QStringLiteral("FLZMK"), QStringLiteral("10.5;21"));
    SetRTFVariable(e.document(), QStringLiteral("ADF"), QStringLiteral("2;4.5"));
    SetRTFVariable(e.document(), QStringLiteral("Vorschrift"), QStringLiteral("Vorgeschriebenes Muster"));
    e.document().document().pageFormat.marginFooter = 283; // 0.5 cm: the printable area shows
    e.resize(1100, 800);
    e.show();
    e.btZoomPageClick();
    QApplication::processEvents();
    save(e.grab(), QStringLiteral("formedit-window"));
    for (QAction *menu : e.menuBar()->actions())
        if (menu->menu())
            save(menuPicture(menu->menu()), QStringLiteral("formedit-menu-") + menu->text().remove(QLatin1Char('&')));
    for (QAction *item : e.menuBar()->actions())
        if (item->menu())
            for (QAction *sub : item->menu()->actions())
                if (sub->menu())
                    save(menuPicture(sub->menu()),
                         QStringLiteral("formedit-submenu-") + sub->text().remove(QLatin1Char('&')));
    save(menuPicture(e.popupMenu()), QStringLiteral("formedit-popup"));

    e.mnuDatenfeldClick();
    e.mnuFormularfeldClick();
    QApplication::processEvents();
    save(e.datenfeldWindow()->grab(), QStringLiteral("formedit-datenfeld"));
    save(e.formularfeldWindow()->grab(), QStringLiteral("formedit-formularfeld"));
    e.btZoom100Click();
    QApplication::processEvents();
    save(e.grab(), QStringLiteral("formedit-window-markers"));
}

TEST(FormEditorPictures, GrabTheDialogsOfItsCommands)
{
    if (qEnvironmentVariableIsEmpty("KV_DIALOG_PICTURES"))
        GTEST_SKIP() << "KV_DIALOG_PICTURES not set";
    RecordingUi ui;
    QTemporaryDir dir;
    TfrmKVWPFormularEdit e;
    e.setPrinterForGuides(PrinterMargins{}, QString());
    e.resize(1000, 750);
    e.show();
    e.view()->editor().insertText(QStringLiteral("Zeugnis für Anna"));
    e.view()->edited();

    e.action(QStringLiteral("mnuSuchen"))->trigger();
    auto *find = e.findChild<wp::WpFindReplaceDialog *>();
    ASSERT_TRUE(find);
    QApplication::processEvents();
    save(find->grab(), QStringLiteral("formedit-suchen"));
    e.action(QStringLiteral("mnuErsetzen"))->trigger();
    QApplication::processEvents();
    save(find->grab(), QStringLiteral("formedit-ersetzen"));
    find->close();

    kvtest::onNextModal<wp::WpHeaderFooterDialog>([](wp::WpHeaderFooterDialog *d) {
        d->addFooter();
        save(d->grab(), QStringLiteral("formedit-kopffusszeile"));
        d->reject();
    });
    e.action(QStringLiteral("mnuKopfFusszeile"))->trigger();
    kvtest::onNextModal<wp::WpInsertTableDialog>([](wp::WpInsertTableDialog *d) {
        save(d->grab(), QStringLiteral("formedit-tabelle-einfuegen"));
        d->setColumns(3);
        d->setRows(4);
        d->accept();
    });
    e.action(QStringLiteral("mnuTabelleEinfuegen"))->trigger();

    QImage logo(120, 60, QImage::Format_RGB32);
    logo.fill(Qt::darkBlue);
    const QString file = dir.filePath(QStringLiteral("Logo.png"));
    ASSERT_TRUE(logo.save(file));
    ui.answerFile(file);
    e.action(QStringLiteral("mnuBildFrei"))->trigger();
    e.btZoom100Click();
    QApplication::processEvents();
    save(e.grab(), QStringLiteral("formedit-window-table-logo"));
    const auto pictures = e.document().layout().pictures(0);
    ASSERT_FALSE(pictures.empty());
    QWidget *viewport = e.view()->viewport();
    emit e.view()->customContextMenuRequested(
        viewport->mapFromGlobal(e.view()->globalPosition(0, pictures.front().rect.center())));
    auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
    ASSERT_TRUE(menu);
    save(menuPicture(menu), QStringLiteral("formedit-bildmenue"));
    menu->close();
}

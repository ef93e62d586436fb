// "Tabelle einfügen": columns, rows and a width in centimetres or "automatisch"; the command inserts what the dialog
// gives back below the caret's paragraph, and Cancel inserts nothing.
#include "wp/model/WpAttributes.h"
#include "wp/render/WpRichText.h"
#include "wp/view/WpPagedView.h"
#include "wp/view/WpTableCommands.h"
#include "wp/view/dialogs/WpInsertTableDialog.h"

#include <QApplication>
#include <QPixmap>
#include <QRadioButton>
#include <QSpinBox>
#include <QTimer>

#include <gtest/gtest.h>

using namespace kv::wp;

namespace {

// Answers the next modal dialog: 4 columns, 3 rows and the width (0: "automatisch"), then OK or Cancel.
void answerNextDialog(int widthTwips, bool ok)
{
    QTimer::singleShot(0, [=] {
        auto *dialog = qobject_cast<WpInsertTableDialog *>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Tabelle einfügen"));
        dialog->setColumns(4);
        dialog->setRows(3);
        dialog->setWidthTwips(widthTwips);
        if (ok)
            dialog->accept();
        else
            dialog->reject();
    });
}

} // namespace

TEST(WpInsertTableDialog, WidthIsFixedInCentimetresOrAutomatic)
{
    WpInsertTableDialog dialog;
    EXPECT_EQ(dialog.columns(), 2);
    EXPECT_EQ(dialog.rows(), 2);
    EXPECT_EQ(dialog.widthTwips(), 0); // "automatisch" at first
    dialog.setWidthTwips(5669);        // 10 cm
    EXPECT_NEAR(dialog.widthTwips(), 5669, 1);
    dialog.setColumns(WpInsertTableDialog::MaxColumns + 5);
    EXPECT_EQ(dialog.columns(), WpInsertTableDialog::MaxColumns);
    dialog.setWidthTwips(0);
    EXPECT_EQ(dialog.widthTwips(), 0);
    const QString dir = qEnvironmentVariable("WPVIEW_PNG_DIR"); // a picture to look at on request
    if (!dir.isEmpty())
        dialog.grab().save(dir + QStringLiteral("/insert-table-dialog.png"));
}

TEST(WpInsertTableDialog, TheCommandInsertsWhatTheDialogGives)
{
    struct Case
    {
        int width; // what the dialog answers
        bool ok;
        int rowWidth; // expected sum of the column widths; 0: no table
    };
    WpRichText probe;
    const int textWidth = WpTableCommands::textWidth(probe.document());
    const Case cases[] = {{0, true, textWidth}, {5669, true, 5668}, {5669, false, 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.width);
        WpRichText rt;
        rt.document().body.emplace_back();
        WpPagedView view(&rt);
        answerNextDialog(c.width, c.ok);
        EXPECT_EQ(WpTableCommands::insertTableDialog(view, nullptr), c.ok);
        if (!c.rowWidth) {
            EXPECT_EQ(rt.document().body.size(), 1u);
            EXPECT_FALSE(rt.modified);
            continue;
        }
        ASSERT_GE(rt.document().body.size(), 2u);
        const WpParagraph &table = rt.document().body[1];
        ASSERT_TRUE(table.isTable());
        ASSERT_EQ(table.children.size(), 3u);
        ASSERT_EQ(table.children[0].children.size(), 4u);
        int sum = 0;
        for (const WpParagraph &cell : table.children[0].children)
            sum += cell.attrs.value(COLWIDTH);
        EXPECT_NEAR(sum, c.rowWidth, 4);
        EXPECT_TRUE(rt.modified);
        EXPECT_TRUE(view.editor().paragraph(view.editor().caret())->isCell);
    }
}

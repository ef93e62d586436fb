// The preview's format menu: its items, and that what the dialogs answer reaches the report in the view
// (and so the printout) as one step that can be undone.
#include "ModalHelper.h"
#include "ReportTestSupport.h"
#include "WidgetInput.h"

#include "core/GradeDocument.h"
#include "reports/fPreviewZeugnis.h"
#include "wp/model/WpAttributes.h"
#include "wp/view/dialogs/WpFontDialog.h"
#include "wp/view/dialogs/WpPageSetupDialog.h"
#include "wp/view/dialogs/WpSymbolDialog.h"
#include "wp/view/dialogs/WpTabsDialog.h"

#include <QAction>
#include <QMenu>
#include <QRadioButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace kv;
using namespace kv::wp;
using namespace reporttest;

namespace {

// This prepares Anna Becker's report from the pattern form "Zeugnis GS Text.zoz" for a filled
// class, so each test starts with a report in the view.
struct Preview
{
    GradeDocument doc;
    TfrmPreviewZeugnis preview;
    Preview()
    {
        fillClass(doc);
        preview.PrepareZeugnis(QStringLiteral("Anna Becker"), patternForm(QStringLiteral("Zeugnis GS Text.zoz")), &doc);
    }
    WpEditor &editor() { return preview.view()->editor(); }
    WpDocument &model() { return preview.document().document(); }
    // Selects the characters of the first body paragraph that has text.
    WpParagraph *selectFirstText()
    {
        // Only paragraphs of more than three characters that are not tables qualify. The whole of
        // the first such paragraph is selected, from character 0 to its end. When none qualifies
        // the result is nullptr.
        for (size_t i = 0; i < model().body.size(); ++i)
            if (model().body[i].chars.size() > 3 && !model().body[i].isTable()) {
                editor().setSelection(WpPosition{-1, {int(i)}, 0},
                                      WpPosition{-1, {int(i)}, int(model().body[i].chars.size())});
                return &model().body[i];
            }
        return nullptr;
    }
};

} // namespace

TEST(PreviewFormatMenu, OffersTheFormatItems)
{
    TfrmPreviewZeugnis preview;
    QStringList texts;
    // Each separator is listed as "-", so the expected list also pins where the separators stand.
    for (QAction *a : preview.formatMenu()->actions())
        texts << (a->isSeparator() ? QStringLiteral("-") : a->text());
    EXPECT_EQ(texts, QStringList({"Zeichen...", "Absatz...", "Tabulator...", "Symbol einfügen...",
                                  "Rahmen und Schattierung...", "Nummerierung und Aufzählung...", "-",
                                  "Stilvorlagen bearbeiten...", "Seite einrichten..."}));
}

TEST(PreviewFormatMenu, CharacterFormatGoesToTheSelectionAndIsUndone)
{
    Preview p;
    WpParagraph *par = p.selectFirstText();
    ASSERT_TRUE(par);
    // The model is copied before the change, so undo can be checked against the whole document.
    const WpDocument before = p.model();
    kvtest::onNextModal<WpFontDialog>([](WpFontDialog *d) {
        WpFontValues v = d->values();
        // The mask bit tells the dialog's answer that italic is being set, and the "on" bit gives
        // it the value.
        v.styleMask |= 2; // italic
        v.styleOn |= 2;
        d->setValues(v);
        d->accept();
    });
    p.preview.pmnuFontClick(TfrmPreviewZeugnis::fmtZeichen);
    for (const WpChar &c : par->chars) {
        // Embedded objects are skipped; they carry no character format to check.
        if (!c.object) {
            EXPECT_TRUE(p.model().charAttr(c.charAttr).styleOn() & 2);
        }
    }
    EXPECT_TRUE(p.preview.document().modified);
    // One undo brings back the model exactly as it was, so the format change was a single step.
    EXPECT_TRUE(p.editor().undo());
    EXPECT_EQ(p.model(), before);
}

TEST(PreviewFormatMenu, SymbolTabsAndPageSetupChangeTheReport)
{
    Preview p;
    WpParagraph *par = p.selectFirstText();
    ASSERT_TRUE(par);
    // The caret goes to the end of the selection, so the symbol is inserted after the paragraph's
    // text.
    p.editor().setCaret(p.editor().selectionEnd());
    kvtest::onNextModal<WpSymbolDialog>([](WpSymbolDialog *d) {
        d->setRange(0);
        const auto chars = WpSymbolDialog::rangeCharacters(0);
        ASSERT_FALSE(chars.empty());
        d->selectCharacter(QChar(chars.back()));
        d->accept();
    });
    const size_t length = par->chars.size();
    p.preview.pmnuFontClick(TfrmPreviewZeugnis::fmtSymbol);
    // The paragraph has exactly one character more, the inserted symbol.
    EXPECT_EQ(p.model().body.empty() ? 0 : par->chars.size(), length + 1);

    kvtest::onNextModal<WpTabsDialog>([](WpTabsDialog *d) { d->accept(); });
    p.preview.pmnuFontClick(TfrmPreviewZeugnis::fmtTabulator); // unchanged list: nothing to undo
    // canUndo is read after the tab dialog, whose unchanged answer added no step, so it still
    // reports the symbol insert.
    const bool undoable = p.editor().canUndo();                // the symbol

    const QSizeF portrait = p.preview.document().pageSizeTwips(0);
    kvtest::onNextModal<WpPageSetupDialog>([](WpPageSetupDialog *d) {
        // The second radio button of the page setup dialog is taken as landscape.
        auto *landscape = d->findChildren<QRadioButton *>().value(1);
        ASSERT_TRUE(landscape);
        landscape->setChecked(true);
        d->accept();
    });
    p.preview.pmnuFontClick(TfrmPreviewZeugnis::fmtSeite);
    const QSizeF now = p.preview.document().pageSizeTwips(0);
    EXPECT_GT(now.width(), now.height());
    // Landscape swaps the sides, so the new width equals the old height to within one twip.
    EXPECT_NEAR(now.width(), portrait.height(), 1);
    EXPECT_TRUE(undoable);
    ASSERT_TRUE(p.editor().undo());
    p.preview.view()->edited(true);
    EXPECT_NEAR(p.preview.document().pageSizeTwips(0).width(), portrait.width(), 1);

    QTemporaryDir dir;
    // The export must still succeed after the symbol insert and the undo, and the PDF must show
    // the pupil's name.
    ASSERT_TRUE(p.preview.ExportPDF(dir.filePath("symbol.pdf")));
    EXPECT_TRUE(pdfText(dir.filePath("symbol.pdf")).contains(QStringLiteral("Anna")));
}

// A right click on the report opens the format menu there.
TEST(PreviewFormatMenu, RightClickOnTheReportOpensIt)
{
    Preview p;
    p.preview.resize(900, 700);
    p.preview.show();
    QWidget *page = p.preview.view()->viewport();
    kvtest::rightClick(page, QPoint(page->width() / 2, page->height() / 3));
    EXPECT_TRUE(p.preview.formatMenu()->isVisible());
    p.preview.formatMenu()->hide();
}

// The find and replace window on a paged view: matches in the body and the headers are selected in turn,
// the search wraps once and then says so, replacing keeps the format and "Alle ersetzen" is one undo step,
// protected text is left alone.
#include "EditTestSupport.h"

#include "platform/ui/RecordingUi.h"
#include "wp/render/WpRichText.h"
#include "wp/view/WpPagedView.h"
#include "wp/view/dialogs/WpFindReplaceDialog.h"

#include <QPushButton>

#include <gtest/gtest.h>

using namespace kv::wp;
using namespace edittest;

namespace {

struct FindFixture
{
    kv::RecordingUi ui;
    WpRichText rt;
    WpPagedView view{&rt};

    explicit FindFixture(const WpDocument &doc)
    {
        rt.setDocument(doc);
        view.resize(700, 500);
        view.show();
    }
    QString selected() { return view.editor().selectedText(); }
    int selectedPart() { return view.editor().selectionStart().part; }
};

WpDocument withHeader(const QStringList &body, const QString &header)
{
    WpDocument doc = document(body);
    WpElement &h = doc.ensureElement(WpElementKind::Header, WpElementRange::OnAllPages);
    h.paragraphs.emplace_back();
    h.paragraphs.back().appendText(header);
    return doc;
}

QPushButton *button(QWidget *dialog, const QString &text)
{
    for (QPushButton *b : dialog->findChildren<QPushButton *>())
        if (b->text().remove(QLatin1Char('&')) == text)
            return b;
    return nullptr;
}

} // namespace

TEST(WpFindReplaceDialog, FindsFromTheCaretThroughHeadersAndWrapsOnce)
{
    FindFixture f(
        withHeader({QStringLiteral("Ein Test"), QStringLiteral("zweiter test")}, QStringLiteral("Kopf-Test")));
    f.view.setCaretPosition(at(0, 5)); // inside the first match: it comes last
    WpFindReplaceDialog *dialog = WpFindReplaceDialog::showFind(&f.view);
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Suchen"));
    EXPECT_FALSE(button(dialog, QStringLiteral("Ersetzen"))->isVisible());
    EXPECT_TRUE(button(dialog, QStringLiteral("Weitersuchen"))->isVisible());
    dialog->setSearchText(QStringLiteral("test"));

    ASSERT_TRUE(dialog->findNext());
    EXPECT_EQ(f.view.editor().selectionStart(), at(1, 8));
    ASSERT_TRUE(dialog->findNext());
    EXPECT_EQ(f.selectedPart(), 0);
    EXPECT_EQ(f.selected(), QStringLiteral("Test"));
    ASSERT_TRUE(dialog->findNext()); // wrapped to the start
    EXPECT_EQ(f.view.editor().selectionStart(), at(0, 4));
    EXPECT_TRUE(f.ui.asked().isEmpty());
    EXPECT_FALSE(dialog->findNext()); // back where the search began
    ASSERT_EQ(f.ui.asked().size(), 1);
    EXPECT_EQ(f.ui.asked()[0].content, QStringLiteral("Der Suchbegriff wurde nicht gefunden."));
    // the next search starts a new round
    EXPECT_TRUE(dialog->findNext());

    // case and whole words narrow the search; one window per view
    EXPECT_EQ(WpFindReplaceDialog::showFind(&f.view), dialog);
    dialog->setSearchText(QStringLiteral("Test"));
    dialog->setOptions({true, true});
    f.view.setCaretPosition(at(0, 0));
    ASSERT_TRUE(dialog->findNext());
    EXPECT_EQ(f.view.editor().selectionStart(), at(0, 4));
    ASSERT_TRUE(dialog->findNext());
    EXPECT_EQ(f.selectedPart(), 0);
    f.ui.clear();
    dialog->setSearchText(QStringLiteral("fehlt"));
    EXPECT_FALSE(dialog->findNext());
    EXPECT_TRUE(f.ui.wasAsked(QStringLiteral("Der Suchbegriff wurde nicht gefunden.")));
    delete dialog;
}

TEST(WpFindReplaceDialog, ReplaceKeepsTheFormatAndReplaceAllIsOneUndoStep)
{
    WpDocument doc =
        withHeader({QStringLiteral("Hund und Hund"), QStringLiteral("Hundehütte")}, QStringLiteral("Hund"));
    WpAttributeSet big;
    big.set(3, 1600); // font size
    const int set = doc.addCharAttr(big);
    doc.body[0].chars[0].charAttr = set;
    FindFixture f(doc);
    WpFindReplaceDialog *dialog = WpFindReplaceDialog::showReplace(&f.view);
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Ersetzen"));
    EXPECT_TRUE(button(dialog, QStringLiteral("Alle ersetzen"))->isVisible());
    dialog->setSearchText(QStringLiteral("Hund"));
    dialog->setReplaceText(QStringLiteral("Katze"));
    dialog->setOptions({true, true});

    // the first press only finds, the second replaces and goes on
    ASSERT_TRUE(dialog->replace());
    EXPECT_EQ(bodyText(f.rt.document()), QStringLiteral("Hund und Hund|Hundehütte"));
    ASSERT_TRUE(dialog->replace());
    EXPECT_EQ(bodyText(f.rt.document()), QStringLiteral("Katze und Hund|Hundehütte"));
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(f.rt.document().body[0].chars[size_t(i)].charAttr, set) << i;
    EXPECT_EQ(f.view.editor().selectionStart(), at(0, 10));
    ASSERT_TRUE(f.view.editor().undo());
    EXPECT_EQ(bodyText(f.rt.document()), QStringLiteral("Hund und Hund|Hundehütte"));

    f.ui.clear();
    EXPECT_EQ(dialog->replaceAll(), 3);
    EXPECT_EQ(bodyText(f.rt.document()), QStringLiteral("Katze und Katze|Hundehütte"));
    EXPECT_EQ(f.rt.document().elements[0].paragraphs[0].text(), QStringLiteral("Katze"));
    EXPECT_TRUE(f.ui.wasAsked(QStringLiteral("3 Stellen wurden ersetzt.")));
    EXPECT_TRUE(f.rt.modified);
    f.view.undo();
    EXPECT_EQ(bodyText(f.rt.document()), QStringLiteral("Hund und Hund|Hundehütte"));
    EXPECT_EQ(f.rt.document().elements[0].paragraphs[0].text(), QStringLiteral("Hund"));

    f.ui.clear();
    dialog->setSearchText(QStringLiteral("Maus"));
    EXPECT_EQ(dialog->replaceAll(), 0);
    EXPECT_TRUE(f.ui.wasAsked(QStringLiteral("Der Suchbegriff wurde nicht gefunden.")));
    delete dialog;
}

TEST(WpFindReplaceDialog, ProtectedTextIsSkippedAndAReadOnlyViewIsNotChanged)
{
    FindFixture f(document({QStringLiteral("Name {Name} Name")}, true));
    f.rt.protectAllExceptEditFields = true;
    WpFindReplaceDialog *dialog = WpFindReplaceDialog::showReplace(&f.view);
    dialog->setSearchText(QStringLiteral("Name"));
    dialog->setReplaceText(QStringLiteral("Anna"));
    f.view.setCaretPosition(at(0, 0));
    ASSERT_TRUE(dialog->findNext());
    EXPECT_EQ(f.view.editor().selectionStart(), at(0, 6));
    EXPECT_EQ(dialog->replaceAll(), 1);
    EXPECT_EQ(bodyText(f.rt.document()), QStringLiteral("Name {Anna} Name"));

    f.view.setReadOnly(true);
    dialog->setSearchText(QStringLiteral("Anna"));
    EXPECT_FALSE(button(dialog, QStringLiteral("Alle ersetzen"))->isEnabled());
    EXPECT_EQ(dialog->replaceAll(), 0);
    EXPECT_EQ(bodyText(f.rt.document()), QStringLiteral("Name {Anna} Name"));
    delete dialog;
}

// Pictures in the text and placed freely on the page: reading picture files, inserting both kinds, moving,
// resizing, behind or in front of the text, deleting, each one undo step and kept by the native format;
// the picture command with its dialog, and selecting, dragging and resizing with the mouse in the view.
#include "EditTestSupport.h"

#include "platform/ui/RecordingUi.h"
#include "wp/model/WpPictures.h"
#include "wp/render/WpRichText.h"
#include "wp/view/WpLayoutCaret.h"
#include "wp/view/WpPagedView.h"
#include "wp/view/WpPictureCommands.h"
#include "wp/view/WpPictureSelection.h"

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

using namespace kv::wp;
using namespace edittest;

namespace {

// Picture files of known size in a temporary folder.
struct PictureFiles
{
    // Every picture file goes into this folder, which QTemporaryDir removes together with the
    // fixture.
    QTemporaryDir dir;

    // A PNG of w x h pixels at `dpi`, filled with one colour.
    QString png(const QString &name, int w, int h, int dpi, QColor color = Qt::red)
    {
        QImage img(w, h, QImage::Format_RGB32);
        img.fill(color);
        // The resolution is stored in dots per metre: 96 dpi gives 96 / 0.0254 = 3779.5, rounded
        // to 3780, and the reader works the size back to inches from it.
        img.setDotsPerMeterX(qRound(dpi / 0.0254));
        img.setDotsPerMeterY(qRound(dpi / 0.0254));
        const QString path = dir.filePath(name);
        img.save(path, "PNG");
        return path;
    }
    // A placeable Windows metafile whose header gives its bounds and units per inch.
    QString wmf(const QString &name, qint16 w, qint16 h, quint16 unitsPerInch)
    {
        // A zeroed 22-byte header gets little-endian fields: a fixed 32-bit value at offset 0,
        // width and height at 10 and 12, units per inch at 14. Every other header byte stays zero.
        QByteArray b(22, '\0');
        qToLittleEndian<quint32>(0x9AC6CDD7u, b.data());
        qToLittleEndian<qint16>(w, b.data() + 10);
        qToLittleEndian<qint16>(h, b.data() + 12);
        qToLittleEndian<quint16>(unitsPerInch, b.data() + 14);
        // the metafile header and the end record
        b += QByteArray::fromHex("010009000003160000000000050000000000") + QByteArray::fromHex("030000000000");
        return write(name, b);
    }
    // Writes the bytes as they are and returns the path, so tests can also feed files that are not
    // pictures.
    QString write(const QString &name, const QByteArray &bytes)
    {
        QFile f(dir.filePath(name));
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        return f.fileName();
    }
};

// Returns the object held by the character at pos, or null when the paragraph is missing or pos is
// at or past its last character.
const WpTextObject *objectAt(WpDocument &doc, const WpPosition &pos)
{
    WpParagraph *p = WpEditor::paragraphAt(doc, pos);
    return p && pos.pos < int(p->chars.size()) ? p->chars[size_t(pos.pos)].object.constData() : nullptr;
}

} // namespace

TEST(WpPictures, ReadsPictureFilesAtTheirSize)
{
    PictureFiles files;
    // A twip is 1/1440 inch: 96 x 48 pixels at 96 dpi are 1 x 0.5 inch, so 1440 x 720, and 300 x
    // 150 pixels at 300 dpi give the same. 1920 x 96 pixels at 96 dpi are 28800 x 1440 twips;
    // scaled by 9000 / 28800 to the width passed to fromFile, that is 9000 x 450. 2000 x 1000
    // metafile units at 1000 per inch are 2880 x 1440.
    struct Case
    {
        const char *name;
        QString path;
        QByteArray format;
        QSize twips; // empty: not readable
    } cases[] = {
        {"96 dpi", files.png("a.png", 96, 48, 96), "PNG", {1440, 720}},
        {"300 dpi", files.png("b.png", 300, 150, 300), "PNG", {1440, 720}},
        {"wider than the text: scaled down in proportion", files.png("c.png", 1920, 96, 96), "PNG", {9000, 450}},
        {"metafile bounds", files.wmf("d.wmf", 2000, 1000, 1000), "WMF", {2880, 1440}},
        {"metafile taller than any page", files.wmf("e.wmf", 1, 30000, 1), "WMF", {1440, 1000000}},
        {"not a picture", files.write("kaputt.jpg", "kein Bild"), "", {}},
        {"missing file", files.dir.filePath("fehlt.bmp"), "", {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QString error;
        // 9000 is the widest a picture may become, in twips. For the tall metafile, 30000 units at
        // 1 per inch would be 43,200,000 twips, yet the expected height is 1,000,000 with the
        // width left at 1440.
        const std::optional<WpTextObject> o = WpPictures::fromFile(c.path, 9000, &error);
        if (c.twips.isEmpty()) {
            EXPECT_FALSE(o);
            // The message names only the file, not its folder, and it is the same whether the
            // content is unreadable or the file is missing.
            EXPECT_EQ(error,
                      QStringLiteral("Das Bild \"%1\" kann nicht gelesen werden.").arg(QFileInfo(c.path).fileName()));
            continue;
        }
        ASSERT_TRUE(o);
        EXPECT_EQ(o->type, wpobjImage);
        EXPECT_EQ(QSize(o->width, o->height), c.twips);
        ASSERT_TRUE(o->embedded);
        EXPECT_EQ(o->embedded->pictureFormat, c.format);
        // The embedded picture's WidthTW property has to agree with the object's width.
        EXPECT_EQ(o->embedded->intProperty(QStringLiteral("WidthTW")), c.twips.width());
    }
}

TEST(WpPictures, InsertsInTheTextOrOnThePageAsOneUndoStep)
{
    PictureFiles files;
    const QString png = files.png("logo.png", 96, 48, 96);
    struct Case
    {
        const char *name;
        WpPictures::Placement placement;
        quint32 mode;
        QPoint rel;
    } cases[] = {
        {"in the text", WpPictures::Placement::InText, 0, {0, 0}},
        {"on the page", WpPictures::Placement::OnPage, WpPictures::RelativeToMargins, {500, 700}},
        {"beside the paragraph", WpPictures::Placement::BesideParagraph, WpPictures::RelativeToParagraph, {500, 700}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        WpDocument doc = document({"Hallo Welt", "zwei"});
        // A copy taken before the insertion; a single undo must bring the document back to it.
        const WpDocument before = doc;
        WpEditor e(&doc);
        e.setSelection(at(0, 5), at(0, 10)); // " Welt" makes way for the picture
        QString error;
        ASSERT_TRUE(WpPictures::insertFile(e, png, c.placement, &error, QPointF(c.rel)));
        // bodyText shows the picture as "#"; in every placement it takes the place of the selected
        // " Welt", so even a picture on the page is attached to a character of the text.
        EXPECT_EQ(bodyText(doc), QStringLiteral("Hallo#|zwei"));
        const WpTextObject *o = objectAt(doc, at(0, 5));
        ASSERT_TRUE(o);
        EXPECT_EQ(o->type, wpobjImage);
        EXPECT_EQ(o->mode, c.mode);
        // Pictures on the page or beside the paragraph keep the given offset in relX and relY; the
        // in-text case passes (0, 0) and gets it back.
        EXPECT_EQ(QPoint(o->relX, o->relY), c.rel);
        EXPECT_EQ(QSize(o->width, o->height), QSize(1440, 720));
        // The caret ends after the picture's character.
        EXPECT_EQ(e.caret(), at(0, 6));
        ASSERT_TRUE(e.undo());
        EXPECT_EQ(doc, before);
        // Nothing is left to undo after one step, so removing the selection and inserting were a
        // single undo step.
        EXPECT_FALSE(e.canUndo());
    }
    // an unreadable file inserts nothing
    WpDocument doc = document({"Text"});
    WpEditor e(&doc);
    QString error;
    // A file that is not a readable picture makes insertFile return false with an error, and it
    // leaves neither text nor an undo step.
    EXPECT_FALSE(WpPictures::insertFile(e, files.write("x.bmp", "BM?"), WpPictures::Placement::InText, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(bodyText(doc), QStringLiteral("Text"));
    EXPECT_FALSE(e.canUndo());
}

TEST(WpPictures, ChangesArePlacedSizedStackedAndRemovedOneUndoStepEach)
{
    PictureFiles files;
    // A 96 x 96 pixel picture at 96 dpi, 1440 x 1440 twips, read once and inserted afresh in each
    // case.
    const std::optional<WpTextObject> picture = WpPictures::fromFile(files.png("p.png", 96, 96, 96), 9000, nullptr);
    ASSERT_TRUE(picture);
    enum class Op { Geometry, Behind, Front, Remove };
    struct Case
    {
        const char *name;
        WpPictures::Placement placement;
        Op op;
        bool changes;
        QRect expected; // relX, relY, width, height afterwards
        quint32 mode;
    } cases[] = {
        {"move and size on the page", WpPictures::Placement::OnPage, Op::Geometry, true, {300, 400, 2000, 1000}, 64},
        {"in the text only the size", WpPictures::Placement::InText, Op::Geometry, true, {0, 0, 2000, 1000}, 0},
        {"behind the text", WpPictures::Placement::OnPage, Op::Behind, true, {100, 100, 1440, 1440}, 64 | 256},
        {"already in front", WpPictures::Placement::OnPage, Op::Front, false, {100, 100, 1440, 1440}, 64},
        {"in the text never behind it", WpPictures::Placement::InText, Op::Behind, false, {0, 0, 1440, 1440}, 0},
        {"removed", WpPictures::Placement::OnPage, Op::Remove, true, {}, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        WpDocument doc = document({"Text"});
        WpEditor e(&doc);
        // The picture goes in at offset 2, and the position insert returns is the handle that
        // every later call uses.
        e.setCaret(at(0, 2));
        const WpPosition pos = WpPictures::insert(e, *picture, c.placement, QPointF(100, 100));
        ASSERT_FALSE(pos.isNull());
        const WpDocument before = doc;
        // The insertion's step is dropped, so canUndo afterwards tells whether the call under test
        // made a step of its own.
        e.clearUndo();
        bool changed = false;
        switch (c.op) {
        case Op::Geometry:
            // For an in-text picture only the size of the rectangle is taken; relX and relY stay
            // 0.
            changed = WpPictures::setGeometry(e, pos, QRectF(300, 400, 2000, 1000));
            break;
        case Op::Behind:
            changed = WpPictures::setBehindText(e, pos, true);
            break;
        case Op::Front:
            changed = WpPictures::setBehindText(e, pos, false);
            break;
        case Op::Remove:
            changed = WpPictures::remove(e, pos);
            break;
        }
        // A call that changes nothing returns false and leaves no undo step, as the "already in
        // front" and in-text "behind" cases check.
        EXPECT_EQ(changed, c.changes);
        if (c.op == Op::Remove) {
            EXPECT_EQ(bodyText(doc), QStringLiteral("Text"));
        } else {
            const WpTextObject *o = objectAt(doc, pos);
            ASSERT_TRUE(o);
            EXPECT_EQ(QRect(o->relX, o->relY, o->width, o->height), c.expected);
            EXPECT_EQ(o->mode, c.mode);
            // The embedded HeightTW property has to follow the object's height: 1000 after a
            // geometry change, 1440 otherwise.
            EXPECT_EQ(o->embedded->intProperty(QStringLiteral("HeightTW")), c.expected.height());
        }
        EXPECT_EQ(e.canUndo(), c.changes);
        if (c.changes) {
            e.undo();
            // One undo brings the document back to its state right after the insertion.
            EXPECT_EQ(doc, before);
        }
    }
}

TEST(WpPictures, NativeFormatKeepsBothKinds)
{
    PictureFiles files;
    WpRichText rt;
    rt.setDocument(document({"Vorher Nachher"}));
    WpEditor e(&rt.document());
    // Offset 7 is the start of "Nachher".
    e.setCaret(at(0, 7));
    ASSERT_TRUE(
        WpPictures::insertFile(e, files.png("a.png", 96, 48, 96, Qt::blue), WpPictures::Placement::InText, nullptr));
    // The placed picture goes in at the caret, which the first insertion left after its picture,
    // so textObjects lists it second, as the check on after[1] expects.
    const WpPosition placed =
        WpPictures::insert(e, *WpPictures::fromFile(files.png("b.png", 48, 96, 96), 9000, nullptr),
                           WpPictures::Placement::OnPage, QPointF(2500, 3100));
    ASSERT_TRUE(WpPictures::setBehindText(e, placed, true));
    // Mode and geometry are changed before saving, so the round trip has to carry values other
    // than those set at insertion.
    ASSERT_TRUE(WpPictures::setGeometry(e, placed, QRectF(2600, 3200, 900, 1800)));

    WpRichText back;
    QString error;
    // "WPTOOLS" names the native format for loadFromBytes; when loading fails, the error text is
    // printed with the assertion.
    ASSERT_TRUE(back.loadFromBytes(rt.saveToBytes(), QStringLiteral("WPTOOLS"), &error)) << error.toStdString();
    const std::vector<WpObjectRef> before = rt.document().textObjects(wpobjImage);
    const std::vector<WpObjectRef> after = back.document().textObjects(wpobjImage);
    ASSERT_EQ(before.size(), 2u);
    ASSERT_EQ(after.size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const WpTextObject &a = *before[i].object(), &b = *after[i].object();
        EXPECT_EQ(b.mode, a.mode);
        EXPECT_EQ(QRect(b.relX, b.relY, b.width, b.height), QRect(a.relX, a.relY, a.width, a.height));
        ASSERT_TRUE(b.embedded);
        EXPECT_EQ(b.embedded->pictureFormat, a.embedded->pictureFormat);
        // The reloaded picture data only has to begin with the saved bytes; the check allows it to
        // be longer.
        EXPECT_TRUE(b.embedded->pictureData.startsWith(a.embedded->pictureData));
        // Each picture's anchor position in the text survives the round trip as well.
        EXPECT_EQ(after[i].pos, before[i].pos);
    }
    EXPECT_EQ(after[1].object()->mode, quint32(WpPictures::RelativeToMargins | WpPictures::BehindText));
}

namespace {

// A paged view at a fixed zoom of 100, so the scale from pixels to twips stays the same, with
// picture files and a RecordingUi that answers the file dialog and records what was asked.
struct PictureView
{
    WpRichText rt;
    WpPagedView view{&rt};
    PictureFiles files;
    kv::RecordingUi ui;

    explicit PictureView(const QStringList &paragraphs)
    {
        rt.setDocument(document(paragraphs));
        view.resize(900, 700);
        view.setZoom(100);
        view.show();
    }
    void mouse(QEvent::Type type, const QPoint &at, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QMouseEvent e(type, at, view.viewport()->mapToGlobal(at), Qt::LeftButton,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, mods);
        QApplication::sendEvent(view.viewport(), &e);
    }
    // Moves to the midpoint before the end, so the view sees two moves between press and release.
    void drag(const QPoint &from, const QPoint &to, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        mouse(QEvent::MouseButtonPress, from, mods);
        mouse(QEvent::MouseMove, (from + to) / 2, mods);
        mouse(QEvent::MouseMove, to, mods);
        mouse(QEvent::MouseButtonRelease, to, mods);
    }
    // Only the press is sent; no release follows.
    void key(int k)
    {
        QKeyEvent press(QEvent::KeyPress, k, Qt::NoModifier);
        QApplication::sendEvent(&view, &press);
    }
    // Returns the first image in the document, or null once none is left.
    const WpTextObject *picture()
    {
        const std::vector<WpObjectRef> all = rt.document().textObjects(wpobjImage);
        return all.empty() ? nullptr : all.front().object();
    }
    QRect geometry()
    {
        const WpTextObject *o = picture();
        return o ? QRect(o->relX, o->relY, o->width, o->height) : QRect();
    }
    // Viewport pixels per twip at the view's zoom.
    double scale() { return (view.globalPosition(0, {1440, 0}).x() - view.globalPosition(0, {0, 0}).x()) / 1440.0; }
};

} // namespace

TEST(WpPictureCommands, InsertFromTheDialog)
{
    PictureView f({"Erste Zeile", "Zweite Zeile"});
    const QString png = f.files.png("wappen.png", 96, 96, 96);
    struct Case
    {
        const char *name;
        QString answer;
        bool freelyPlaced;
        bool inserted;
        QString message;
    } cases[] = {
        {"at the caret", png, false, true, {}},
        {"placed freely", png, true, true, {}},
        {"cancelled", QString(), true, false, {}},
        {"unreadable", f.files.write("kaputt.jpg", "nichts"), false, false,
         QStringLiteral("Das Bild \"kaputt.jpg\" kann nicht gelesen werden.")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a fresh document and an empty recording, so a picture or a
        // question from an earlier case cannot count.
        f.rt.setDocument(document({"Erste Zeile", "Zweite Zeile"}));
        f.ui.clear();
        // The file dialog returns this path; the empty answer acts as cancelling.
        f.ui.answerFile(c.answer);
        // The folder goes in by pointer; after a file is chosen it must hold that file's folder
        // instead of the "/unter" it started as.
        QString dir = f.files.dir.path() + QStringLiteral("/unter");
        EXPECT_EQ(WpPictureCommands::insertFromDialog(f.view, c.freelyPlaced, &dir), c.inserted);
        // Whatever the outcome, the first question is the open-file dialog with the picture
        // filter.
        ASSERT_FALSE(f.ui.asked().isEmpty());
        EXPECT_EQ(f.ui.asked().front().kind, kv::RecordingUi::Kind::OpenFile);
        EXPECT_EQ(f.ui.asked().front().content, QStringLiteral("Bilder (*.bmp;*.jpg;*.wmf)|*.bmp;*.jpg;*.wmf"));
        // Only the unreadable file leads to a message, which is matched by part of its text.
        EXPECT_EQ(f.ui.wasAsked(QStringLiteral("kann nicht gelesen")), !c.message.isEmpty());
        const WpTextObject *o = f.picture();
        EXPECT_EQ(o != nullptr, c.inserted);
        if (o) {
            EXPECT_EQ(WpPictures::isFreelyPlaced(*o), c.freelyPlaced);
        }
        EXPECT_EQ(f.rt.modified, c.inserted);
        // modified is reset so that the next case sees only its own insertion.
        f.rt.modified = false;
        if (!c.answer.isEmpty()) {
            EXPECT_EQ(dir, f.files.dir.path());
        }
    }
}

TEST(WpPictureCommands, MouseSelectsMovesAndResizes)
{
    QString text;
    for (int i = 0; i < 40; ++i)
        text += QStringLiteral("Ein Absatz mit Text. ");
    PictureView f({text});
    ASSERT_TRUE(WpPictureCommands::insertFile(f.view, f.files.png("p.png", 96, 48, 96), WpPictures::Placement::OnPage));
    WpEditor &editor = f.view.editor();
    // Undo is cleared after the insertion, so the undo count at the end starts with the move.
    editor.clearUndo();
    WpPictureSelection &sel = f.view.pictureSelection();
    EXPECT_FALSE(sel.hasPicture());
    const QRect start = f.geometry();
    ASSERT_EQ(start.size(), QSize(1440, 720));

    // a click selects it, a drag moves it by the mouse's way in twips
    const std::vector<WpPlacedPicture> onPage = f.rt.layout().pictures(0);
    ASSERT_EQ(onPage.size(), 1u);
    const QWidget *vp = f.view.viewport();
    const QRect shown(vp->mapFromGlobal(f.view.globalPosition(0, onPage[0].rect.topLeft())),
                      vp->mapFromGlobal(f.view.globalPosition(0, onPage[0].rect.bottomRight())));
    f.mouse(QEvent::MouseButtonPress, shown.center());
    f.mouse(QEvent::MouseButtonRelease, shown.center());
    ASSERT_TRUE(sel.hasPicture());
    // The selection's rectangle has to sit over the drawn picture, within 3 pixels.
    EXPECT_LE((sel.viewportRect().center() - shown.center()).manhattanLength(), 3);

    const QPoint way(60, 30);
    f.drag(shown.center(), shown.center() + way);
    const QRect moved = f.geometry();
    // With scale s in pixels per twip, the 60 x 30 pixel drag must move the picture by 60 / s and
    // 30 / s twips, with 2 pixels of slack for rounding.
    EXPECT_NEAR(moved.x() - start.x(), way.x() / f.scale(), 2 / f.scale());
    EXPECT_NEAR(moved.y() - start.y(), way.y() / f.scale(), 2 / f.scale());
    EXPECT_EQ(moved.size(), start.size());
    EXPECT_TRUE(editor.canUndo());
    // The selection rectangle has to follow the picture to its new place.
    EXPECT_LE((sel.viewportRect().center() - (shown.center() + way)).manhattanLength(), 3);
    if (const QString dir = qEnvironmentVariable("WPVIEW_PNG_DIR"); !dir.isEmpty())
        f.view.grab().save(dir + QStringLiteral("/picture-selected.png")); // for a look by eye

    // the bottom-right handle resizes; with Shift the proportions stay
    struct Case
    {
        const char *name;
        Qt::KeyboardModifiers mods;
        bool keepsRatio;
    } cases[] = {{"free", Qt::NoModifier, false}, {"with Shift", Qt::ShiftModifier, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QRect before = f.geometry();
        const QRect r = sel.viewportRect();
        // Dragging the bottom-right handle 80 pixels right and 10 down; the top-left corner has to
        // stay where it was.
        f.drag(r.bottomRight(), r.bottomRight() + QPoint(80, 10), c.mods);
        const QRect after = f.geometry();
        EXPECT_EQ(after.topLeft(), before.topLeft());
        EXPECT_NEAR(after.width() - before.width(), 80 / f.scale(), 3 / f.scale());
        // With Shift the width follows the mouse and the height is derived so that width / height
        // stays within 0.02 of the old ratio; without Shift each side follows its own distance.
        if (c.keepsRatio)
            EXPECT_NEAR(double(after.width()) / after.height(), double(before.width()) / before.height(), 0.02);
        else
            EXPECT_NEAR(after.height() - before.height(), 10 / f.scale(), 3 / f.scale());
    }

    // behind the text and back, then Delete; every step undoes on its own
    EXPECT_TRUE(WpPictureCommands::toggleBehindText(f.view));
    EXPECT_TRUE(WpPictures::isBehindText(*f.picture()));
    EXPECT_TRUE(WpPictureCommands::toggleBehindText(f.view));
    EXPECT_FALSE(WpPictures::isBehindText(*f.picture()));
    // Delete on a selected picture removes it and clears the selection, and the paragraph's text
    // stays as it was.
    f.key(Qt::Key_Delete);
    EXPECT_EQ(f.picture(), nullptr);
    EXPECT_FALSE(sel.hasPicture());
    EXPECT_EQ(bodyText(f.rt.document()), text);

    f.view.undo(); // the picture is back, in front of the text
    ASSERT_TRUE(f.picture());
    EXPECT_FALSE(WpPictures::isBehindText(*f.picture()));
    // The next two undos walk back the toggles: first to behind the text, then to in front again.
    f.view.undo();
    EXPECT_TRUE(WpPictures::isBehindText(*f.picture()));
    f.view.undo();
    EXPECT_FALSE(WpPictures::isBehindText(*f.picture()));
    f.view.undo(); // the resizes
    f.view.undo();
    // With both resizes undone, the geometry is exactly what the move left.
    EXPECT_EQ(f.geometry(), moved);
    f.view.undo(); // the move
    EXPECT_EQ(f.geometry(), start);
    // Six steps in all, move, two resizes, two toggles and the delete, and nothing before them.
    EXPECT_FALSE(editor.canUndo());
}

TEST(WpPictureCommands, PicturesInTheTextOnlyResize)
{
    PictureView f({"Text"});
    f.view.setCaretPosition(at(0, 4));
    // Inserted at the end of "Text", the picture follows the last character on the first line.
    ASSERT_TRUE(WpPictureCommands::insertFile(f.view, f.files.png("p.png", 96, 96, 96), WpPictures::Placement::InText));
    // the picture stands right of the text on the first line: select it through the caret before it
    f.view.setCaretPosition(at(0, 4));
    const QRect caret = f.view.caretViewportRect();
    const QPoint inside(caret.left() + 20, caret.bottom() - 20);
    f.mouse(QEvent::MouseButtonPress, inside);
    f.mouse(QEvent::MouseButtonRelease, inside);
    ASSERT_TRUE(f.view.pictureSelection().hasPicture());
    const QRect before = f.geometry();
    f.drag(inside, inside + QPoint(100, 100));
    EXPECT_EQ(f.geometry(), before); // it moves only with the text
    const QRect r = f.view.pictureSelection().viewportRect();
    f.drag(r.bottomRight(), r.bottomRight() + QPoint(50, 0));
    // The handle still resizes, but relX and relY stay where they were.
    EXPECT_GT(f.geometry().width(), before.width());
    EXPECT_EQ(f.geometry().topLeft(), before.topLeft());
    // A picture in the text cannot go behind it, so the toggle returns false.
    EXPECT_FALSE(WpPictureCommands::toggleBehindText(f.view));
}

TEST(WpPictureCommands, ContextMenuPutsThePictureBehindOrInFrontOfTheText)
{
    struct Case
    {
        const char *name;
        // The first menu item names the state the picture is not in: "Hinter dem Text" for a
        // picture in front, "Vor dem Text" for one behind.
        bool behind;
        QString item;
    } cases[] = {{"in front", false, QStringLiteral("Hinter dem Text")},
                 {"behind", true, QStringLiteral("Vor dem Text")}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        PictureView f({"Text"});
        ASSERT_TRUE(
            WpPictureCommands::insertFile(f.view, f.files.png("p.png", 96, 96, 96), WpPictures::Placement::OnPage));
        // positionOf gives the picture's position as offset 0 of the first body paragraph.
        if (c.behind)
            WpPictures::setBehindText(f.view.editor(),
                                      WpEditor::positionOf(f.rt.document(), -1, &f.rt.document().body[0], 0), true);
        f.rt.reformat();
        // The layout is rebuilt after the change, and undo is cleared so that only the menu's
        // action can be undone.
        f.view.editor().clearUndo();
        // nothing under the point: no menu of ours
        EXPECT_FALSE(WpPictureCommands::popupPictureMenu(f.view, QPoint(2, 2)));
        const QRectF r = f.rt.layout().pictures(0).at(0).rect;
        const QPoint at = f.view.viewport()->mapFromGlobal(f.view.globalPosition(0, r.center()));
        ASSERT_TRUE(WpPictureCommands::popupPictureMenu(f.view, at));
        // The menu is found as the active popup, so popupPictureMenu has to leave it open.
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        ASSERT_TRUE(menu);
        QStringList items;
        for (QAction *a : menu->actions())
            items << a->text();
        EXPECT_EQ(items, QStringList({c.item, QStringLiteral("Bild löschen")}));
        if (const QString dir = qEnvironmentVariable("WPVIEW_PNG_DIR"); !dir.isEmpty())
            menu->grab().save(dir + QStringLiteral("/picture-menu-%1.png").arg(c.behind)); // for a look by eye
        // Triggering the first item flips the state, and a single undo has to flip it back.
        menu->actions().front()->trigger();
        menu->close();
        EXPECT_EQ(WpPictures::isBehindText(*f.picture()), !c.behind);
        f.view.undo();
        EXPECT_EQ(WpPictures::isBehindText(*f.picture()), c.behind);
    }
}

TEST(WpPictureCommands, PlacedOnThePageFromATableCellLeavesTheTableWhereItIs)
{
    PictureView f(QStringList{});
    const WpPosition cellA{-1, {1, 0, 0}, 2}, cellB{-1, {1, 0, 1}, 0}, after = at(2, 0);
    // Measures a caret rectangle on its page from the layout alone, without moving the view's
    // caret.
    auto caretAt = [&](WpRichText &rt, const WpPosition &pos) {
        return WpLayoutCaret(rt.layout(), rt.document()).caretRect(pos);
    };
    // a table as wide as the text, and one narrow enough to stand beside the picture
    struct Case
    {
        const char *name;
        bool viaDialog;
        QStringList cells;
    } cases[] = {{"placed freely from the dialog", true, {"A1", "B1", "C1", "D1"}},
                 {"inserted on the page", false, {"A1", "B1"}}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        f.rt.setDocument(tableDocument(c.cells));
        f.view.setCaretPosition(cellA);
        // Measured before the insertion, to check later that the table row and the text after it
        // do not move.
        const WpPageRect cellBefore = caretAt(f.rt, cellB), afterBefore = caretAt(f.rt, after);
        const WpPageRect caret = caretAt(f.rt, cellA);
        ASSERT_TRUE(cellBefore.isValid() && afterBefore.isValid() && caret.isValid());

        const QString png = f.files.png("logo.png", 96, 48, 96);
        if (c.viaDialog) {
            f.ui.clear();
            f.ui.answerFile(png);
            // With freelyPlaced set, the dialog puts the picture on the page, as insertFile does
            // with OnPage.
            ASSERT_TRUE(WpPictureCommands::insertFromDialog(f.view, true));
        } else {
            ASSERT_TRUE(WpPictureCommands::insertFile(f.view, png, WpPictures::Placement::OnPage));
        }
        const WpTextObject *o = f.picture();
        ASSERT_TRUE(o);
        EXPECT_TRUE(WpPictures::isFreelyPlaced(*o));

        // the table's row and the text after it stay where they were
        const WpPageRect cellNow = caretAt(f.rt, cellB), afterNow = caretAt(f.rt, after);
        EXPECT_EQ(cellNow.page, cellBefore.page);
        EXPECT_NEAR(cellNow.rect.top(), cellBefore.rect.top(), 1);
        EXPECT_NEAR(cellNow.rect.left(), cellBefore.rect.left(), 1);
        EXPECT_NEAR(afterNow.rect.top(), afterBefore.rect.top(), 1);
        // the picture stands on the page at its own rectangle, beside the caret's line at the left margin
        const WpPageFormat &page = f.rt.document().pageFormat;
        // The picture's offset is taken from the page margins and its size is its own, so this is
        // where the layout should draw it.
        const QRectF expected(page.marginLeft + o->relX, page.marginTop + o->relY, o->width, o->height);
        // Its top lines up with the caret's line in the table cell.
        EXPECT_NEAR(expected.top(), caret.rect.top(), 1);
        const std::vector<WpPlacedPicture> shown = f.rt.layout().pictures(0);
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].rect, expected);
        // The text after the table starts right of the picture, so it flows around it.
        EXPECT_GT(afterNow.rect.left(), expected.right()); // the text below the table flows around it
        if (const QString dir = qEnvironmentVariable("WPVIEW_PNG_DIR"); !dir.isEmpty())
            f.view.grab().save(dir + QStringLiteral("/picture-from-cell-%1.png").arg(c.viaDialog)); // for a look

        // saved and read back in the native format, it stays there and the table with it
        WpRichText back;
        QString error;
        ASSERT_TRUE(back.loadFromBytes(f.rt.saveToBytes(), QStringLiteral("WPTOOLS"), &error)) << error.toStdString();
        // The reloaded document is laid out before anything is measured in it.
        back.reformat();
        const std::vector<WpObjectRef> kept = back.document().textObjects(wpobjImage);
        ASSERT_EQ(kept.size(), 1u);
        EXPECT_EQ(kept[0].object()->mode, o->mode);
        EXPECT_EQ(
            QRect(kept[0].object()->relX, kept[0].object()->relY, kept[0].object()->width, kept[0].object()->height),
            QRect(o->relX, o->relY, o->width, o->height));
        const std::vector<WpPlacedPicture> reloaded = back.layout().pictures(0);
        ASSERT_EQ(reloaded.size(), 1u);
        EXPECT_EQ(reloaded[0].rect, expected);
        // After reloading, cell B and the text after the table keep the tops measured before any
        // picture was inserted.
        EXPECT_NEAR(caretAt(back, cellB).rect.top(), cellBefore.rect.top(), 1);
        EXPECT_NEAR(caretAt(back, after).rect.top(), afterBefore.rect.top(), 1);
    }
}

// The designer's editing layer: a template opened and saved without edits keeps its bytes, every edit changes
// only its own attributes and reaches the engine, edits undo and redo, and a failed save keeps the old file.
#include <gtest/gtest.h>

#include "ChildProcess.h"
#include "ReportEngineSupport.h"
#include "TestSupport.h"
#include "report/FrDesignDocument.h"

#include <QBuffer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

using namespace kv::report;
using namespace reporttest;

namespace {

QStringList builtInTemplates()
{
    // The test template plus every .fr3 file in the shipped lists folder and all its subfolders.
    QStringList files = {kvtest::dataPath(QStringLiteral("report/Klassenliste.fr3"))};
    QDirIterator it(kvtest::dataPath(QStringLiteral("../../src/resources/lists")), {QStringLiteral("*.fr3")},
                    QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        files.append(it.next());
    return files;
}

// The prepared page's memo that shows text, or none.
const FrPreparedObject *preparedMemo(const FrPreparedReport &report, const QString &text)
{
    // Pages are searched in order and the first memo with exactly this text is returned; the
    // pointer points into report, which must outlive it.
    for (const FrPreparedPage &page : report.pages)
        for (const FrPreparedObject &o : page.objects)
            if (o.object.kind == FrObject::Kind::Memo && o.object.text == text)
                return &o;
    return nullptr;
}

FrPreparedReport prepare(const QByteArray &bytes)
{
    // ASSERT cannot stand in a function that returns a value, so a read failure is only reported
    // and the engine still runs on whatever result.report holds.
    FrReader::Result result = FrReader::read(bytes);
    EXPECT_TRUE(result.ok()) << result.error.toStdString();
    FrEngine engine(result.report);
    // Every data field prints as its own name in angle brackets, so "[Schueler.Name]" shows as
    // "<Schueler.Name>" and memos can be found by their text.
    engine.setGetValue(
        [](const QString &name, bool) { return std::optional<QString>(QLatin1Char('<') + name + QLatin1Char('>')); });
    FrPreparedReport report;
    engine.prepare(report);
    return report;
}

// The title band holds memo Kopf and a barcode view; the master data band holds memo Name with an
// extra attribute Unbekannt, and RowCount="2" gives that band two records.
const QByteArray kSmall =
    fr3(band(QStringLiteral("TfrxReportTitle"), QStringLiteral("Titel"), 40,
             memo(QStringLiteral("Kopf"), 0, 0, 300, 20, QStringLiteral("Klassenliste")) +
                 QStringLiteral("<TfrxBarCodeView Name=\"Code\" Left=\"400\" Top=\"0\" Width=\"80\" Height=\"30\" "
                                "Expression=\"x\"/>\n")) +
        band(QStringLiteral("TfrxMasterData"), QStringLiteral("Schueler"), 20,
             memo(QStringLiteral("Name"), 0, 0, 200, 18, QStringLiteral("[Schueler.Name]"),
                  QStringLiteral("Font.Name=\"Arial\" Font.Height=\"-13\" Unbekannt=\"bleibt\"")),
             QStringLiteral("RowCount=\"2\""), 60));

} // namespace

TEST(FrDesignDocument, OpenAndSaveWithoutEditsKeepsEveryByte)
{
    const QStringList files = builtInTemplates();
    // At least 21 files shows the lists folder was found; a wrong path would leave only the test
    // template.
    ASSERT_GE(files.size(), 21);
    QTemporaryDir dir;
    for (const QString &file : files) {
        const QByteArray original = kvtest::readFile(file);
        FrDesignDocument doc;
        QString error;
        ASSERT_TRUE(doc.load(file, &error)) << error.toStdString();
        // Loading alone does not mark the document modified.
        EXPECT_FALSE(doc.isModified());
        // As long as nothing is edited, bytes() returns the loaded file unchanged.
        EXPECT_EQ(doc.bytes(), original) << file.toStdString();
        const QString copy = dir.filePath(QStringLiteral("copy.fr3"));
        ASSERT_TRUE(doc.saveAs(copy, &error)) << error.toStdString();
        // saveAs writes the same bytes to a new path.
        EXPECT_EQ(kvtest::readFile(copy), original) << file.toStdString();
        // what the designer shows is what the engine reads
        const FrTemplate engine = read(original);
        ASSERT_EQ(doc.layout().pages.size(), engine.pages.size());
        for (int p = 0; p < engine.pages.size(); ++p) {
            ASSERT_EQ(doc.layout().pages[p].bands.size(), engine.pages[p].bands.size()) << file.toStdString();
            for (const FrBand &band : engine.pages[p].bands) {
                // Bands are paired by name and objects by position inside a band; heights, names,
                // rectangles and texts must match what the engine's reader gives.
                const auto same = std::find_if(doc.layout().pages[p].bands.begin(), doc.layout().pages[p].bands.end(),
                                               [&](const FrBand &b) { return b.name == band.name; });
                ASSERT_NE(same, doc.layout().pages[p].bands.end());
                EXPECT_EQ(same->height, band.height);
                ASSERT_EQ(same->objects.size(), band.objects.size());
                for (int i = 0; i < band.objects.size(); ++i) {
                    EXPECT_EQ(same->objects[i].name, band.objects[i].name);
                    EXPECT_EQ(same->objects[i].rect, band.objects[i].rect);
                    EXPECT_EQ(same->objects[i].text, band.objects[i].text);
                }
            }
        }
    }
}

TEST(FrDesignDocument, TextAndPositionReachTheEngineAndOnlyTheirAttributesChange)
{
    FrDesignDocument doc;
    ASSERT_TRUE(doc.loadBytes(kSmall));
    // Page 0, band 1 (Schueler), object 0: the Name memo.
    const FrObjectRef name{0, 1, 0};
    ASSERT_EQ(doc.object(name)->name, QStringLiteral("Name"));
    // The text holds an ampersand, quotes and a line break, all of which must be escaped inside
    // the attribute.
    ASSERT_TRUE(doc.setText(name, QStringLiteral("Schüler: [Schueler.Vorname] & \"Co\"\nZeile 2")));
    ASSERT_TRUE(doc.setGeometry(name, QRectF(150, 2, 250.5, 18)));
    EXPECT_TRUE(doc.isModified());
    EXPECT_EQ(doc.object(name)->rect, QRectF(150, 2, 250.5, 18));

    const QString saved = QString::fromUtf8(doc.bytes());
    // Only Left, Top, Width, Height and Text change: 150 is written without a fraction, &, " and
    // the line break become &amp;, &quot; and &#10;, and the font and unknown attributes follow in
    // their old order.
    EXPECT_TRUE(saved.contains(QStringLiteral("<TfrxMemoView Name=\"Name\" Left=\"150\" Top=\"2\" Width=\"250.5\" "
                                              "Height=\"18\" Text=\"Schüler: [Schueler.Vorname] &amp; &quot;Co&quot;"
                                              "&#10;Zeile 2\" Font.Name=\"Arial\" Font.Height=\"-13\" "
                                              "Unbekannt=\"bleibt\"/>")))
        << saved.toStdString();
    // everything else stays as it was, the object the engine does not know included
    QString expected = QString::fromUtf8(kSmall);
    // The edited memo's line runs from its start tag to the next newline; the text before and
    // after it must match the original.
    const qsizetype from = expected.indexOf(QStringLiteral("<TfrxMemoView Name=\"Name\""));
    const qsizetype to = expected.indexOf(QLatin1Char('\n'), from);
    const qsizetype savedFrom = saved.indexOf(QStringLiteral("<TfrxMemoView Name=\"Name\""));
    const qsizetype savedTo = saved.indexOf(QLatin1Char('\n'), savedFrom);
    EXPECT_EQ(saved.left(savedFrom), expected.left(from));
    EXPECT_EQ(saved.mid(savedTo), expected.mid(to));

    // The saved bytes go through the engine to show it reads the edit.
    const FrPreparedReport report = prepare(doc.bytes());
    const FrPreparedObject *shown =
        preparedMemo(report, QStringLiteral("Schüler: <Schueler.Vorname> & \"Co\"\nZeile 2"));
    ASSERT_NE(shown, nullptr);
    // on the paper: left margin 10 mm, the title band (40) above the data band
    EXPECT_NEAR(shown->object.rect.left(), 10 / 25.4 * 96 + 150, 0.01);
    EXPECT_NEAR(shown->object.rect.top(), 10 / 25.4 * 96 + 40 + 2, 0.01);
}

TEST(FrDesignDocument, FontAlignmentFrameRotationAndBandHeightAreWrittenAsTheEngineReadsThem)
{
    FrDesignDocument doc;
    ASSERT_TRUE(doc.loadBytes(kSmall));
    // Page 0, band 0, object 0: the Kopf memo in the title band.
    const FrObjectRef kopf{0, 0, 0};
    // After the family come pixel size 16, bold on, italic off, underline on and the font colour,
    // as the checks below read them back.
    ASSERT_TRUE(doc.setFont(kopf, QStringLiteral("Times New Roman"), 16, true, false, true, QColor(0, 0, 255)));
    ASSERT_TRUE(doc.setAlignment(kopf, Qt::AlignHCenter, Qt::AlignBottom));
    ASSERT_TRUE(doc.setFrame(kopf, FrObject::FrameLeft | FrObject::FrameBottom, 2, QColor(255, 0, 0)));
    ASSERT_TRUE(doc.setRotation(kopf, 270));
    ASSERT_TRUE(doc.setBandHeight(0, 1, 33.5));

    // The bytes are read back by the engine's reader, not by the designer.
    const FrTemplate t = read(doc.bytes());
    const FrObject *o = nullptr;
    for (const FrBand &b : t.pages[0].bands)
        for (const FrObject &obj : b.objects)
            if (obj.name == QLatin1String("Kopf"))
                o = &obj;
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->font.family(), QStringLiteral("Times New Roman"));
    EXPECT_EQ(o->fontPixels, 16);
    EXPECT_TRUE(o->font.bold());
    EXPECT_FALSE(o->font.italic());
    EXPECT_TRUE(o->font.underline());
    EXPECT_EQ(o->fontColor, QColor(0, 0, 255));
    EXPECT_EQ(o->hAlign, Qt::AlignHCenter);
    EXPECT_EQ(o->vAlign, Qt::AlignBottom);
    EXPECT_EQ(o->frameSides, FrObject::FrameLeft | FrObject::FrameBottom);
    EXPECT_EQ(o->frameWidth, 2);
    EXPECT_EQ(o->frameColor, QColor(255, 0, 0));
    EXPECT_EQ(o->rotation, 270);
    // Band 1 of page 0 is found here under its name Schueler.
    EXPECT_EQ(t.findBand(QStringLiteral("Schueler"))->height, 33.5);
    // the designer's own view follows
    EXPECT_EQ(doc.object(kopf)->rotation, 270);
    EXPECT_EQ(doc.band(0, 1)->height, 33.5);
}

TEST(FrDesignDocument, UndoAndRedoWalkThroughTheStepsAndAGroupIsOneStep)
{
    FrDesignDocument doc;
    ASSERT_TRUE(doc.loadBytes(kSmall));
    const QByteArray start = doc.bytes();
    const FrObjectRef kopf{0, 0, 0};
    const FrObjectRef name{0, 1, 0};
    // A freshly loaded document has nothing to undo.
    EXPECT_FALSE(doc.canUndo());
    doc.setText(kopf, QStringLiteral("Neu"));
    const QByteArray afterText = doc.bytes();
    // All edits between beginGroup and endGroup form one undo step.
    doc.beginGroup();
    for (int x = 1; x <= 5; ++x) { // a drag: many moves, one step
        doc.setGeometry(kopf, QRectF(x, 0, 300, 20));
        doc.setGeometry(name, QRectF(x, 0, 200, 18));
    }
    doc.endGroup();
    doc.setText(kopf, QStringLiteral("Neu")); // no change: no step
    // The first undo takes back the whole drag, both memos included.
    ASSERT_TRUE(doc.undo());
    EXPECT_EQ(doc.bytes(), afterText);
    EXPECT_EQ(doc.object(name)->rect.left(), 0);
    ASSERT_TRUE(doc.undo());
    // The second undo returns to the loaded bytes, and the document counts as unmodified again.
    EXPECT_EQ(doc.bytes(), start);
    EXPECT_FALSE(doc.isModified());
    // With the history used up, undo returns false.
    EXPECT_FALSE(doc.undo());
    ASSERT_TRUE(doc.redo());
    ASSERT_TRUE(doc.redo());
    // The redone group ends at the last drag position, x = 5.
    EXPECT_EQ(doc.object(name)->rect.left(), 5);
    EXPECT_EQ(doc.object(kopf)->text, QStringLiteral("Neu"));
    EXPECT_FALSE(doc.canRedo());
    doc.undo();
    // After the undo there is a step to redo; this new edit discards it.
    doc.setBandHeight(0, 0, 50); // a new edit drops what could be redone
    EXPECT_FALSE(doc.canRedo());
}

TEST(FrDesignDocument, EachObjectKindIsAddedAndDeletedAndPrints)
{
    QByteArray png;
    {
        // A 20 × 10 picture is written as BMP bytes in memory to feed addPicture.
        QImage image(20, 10, QImage::Format_RGB32);
        image.fill(Qt::red);
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "BMP"); // any picture file; it is stored as PNG
    }
    FrDesignDocument doc;
    ASSERT_TRUE(doc.loadBytes(kSmall));
    const QByteArray start = doc.bytes();
    // The first two arguments are page and band: memo and line go into the title band, picture and
    // check box into the data band.
    const FrObjectRef memoRef = doc.addMemo(0, 0, QRectF(10, 20, 100, 16), QStringLiteral("Neu [Zeugnis.Klasse]"));
    const FrObjectRef lineRef = doc.addLine(0, 0, QRectF(0, 38, 700, 0));
    const FrObjectRef pictureRef = doc.addPicture(0, 1, QRectF(600, 0, 40, 20), png);
    const FrObjectRef checkRef = doc.addCheckBox(0, 1, QRectF(650, 0, 16, 16));
    // Bytes that are no picture give an empty FrObjectRef and add nothing.
    EXPECT_EQ(doc.addPicture(0, 1, QRectF(0, 0, 1, 1), QByteArray("kein Bild")), FrObjectRef{});
    for (const FrObjectRef &ref : {memoRef, lineRef, pictureRef, checkRef})
        ASSERT_NE(doc.object(ref), nullptr);
    // The new memo is named from its kind and a counter: Memo1.
    EXPECT_EQ(doc.object(memoRef)->name, QStringLiteral("Memo1"));
    // The stored picture keeps the source size of 20 × 10.
    EXPECT_EQ(doc.object(pictureRef)->picture.size(), QSize(20, 10));

    // reopened from its bytes, the engine prints every new object in its place
    FrDesignDocument reopened;
    ASSERT_TRUE(reopened.loadBytes(doc.bytes()));
    // Band 0 counts Kopf plus the new memo and line, band 1 Name plus picture and check box; the
    // barcode view is not counted among them.
    EXPECT_EQ(reopened.layout().pages[0].bands[0].objects.size(), 3);
    EXPECT_EQ(reopened.layout().pages[0].bands[1].objects.size(), 3);
    const FrPreparedReport report = prepare(doc.bytes());
    QList<FrObject::Kind> kinds;
    for (const FrPreparedObject &o : report.pages[0].objects)
        kinds.append(o.object.kind);
    EXPECT_TRUE(kinds.contains(FrObject::Kind::Line));
    // RowCount="2" prints the data band twice, so each object in it appears twice.
    EXPECT_EQ(kinds.count(FrObject::Kind::Picture), 2); // one per record
    EXPECT_EQ(kinds.count(FrObject::Kind::CheckBox), 2);
    const FrPreparedObject *added = preparedMemo(report, QStringLiteral("Neu <Zeugnis.Klasse>"));
    ASSERT_NE(added, nullptr);
    // The 37.80-pixel margin plus the memo's left of 10 gives 47.80.
    EXPECT_NEAR(added->object.rect.left(), 10 / 25.4 * 96 + 10, 0.01);

    // deleted again, the file is as it was
    for (const FrObjectRef &ref : {checkRef, pictureRef, lineRef, memoRef})
        ASSERT_TRUE(doc.remove(ref));
    // Removing every added object in reverse order gives back the loaded bytes exactly.
    EXPECT_EQ(doc.bytes(), start);
    // A ref whose object is gone is refused.
    EXPECT_FALSE(doc.remove(memoRef));
}

TEST(FrDesignDocument, AddingToAnEmptyBandIndentsLikeTheFile)
{
    // The page footer is an empty, self-closing element indented by four spaces.
    const QByteArray bytes = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<TfrxReport>\n  <TfrxReportPage Name=\"P\">\n"
                             "    <TfrxPageFooter Name=\"F\" Height=\"20\"/>\n  </TfrxReportPage>\n</TfrxReport>\n";
    FrDesignDocument doc;
    ASSERT_TRUE(doc.loadBytes(bytes));
    ASSERT_NE(doc.object(doc.addCheckBox(0, 0, QRectF(1, 2, 16, 16))), nullptr);
    // The footer element is opened, the check box goes in at six spaces, the closing tag returns
    // to four, and the new check box is named CheckBox1 with these default attributes.
    EXPECT_EQ(
        QString::fromUtf8(doc.bytes()),
        QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<TfrxReport>\n  <TfrxReportPage Name=\"P\">\n"
                       "    <TfrxPageFooter Name=\"F\" Height=\"20\">\n      <TfrxCheckBoxView Name=\"CheckBox1\" "
                       "Left=\"1\" Top=\"2\" Width=\"16\" Height=\"16\" CheckColor=\"0\" Checked=\"False\" "
                       "CheckStyle=\"csCross\" Frame.Typ=\"15\"/>\n    </TfrxPageFooter>\n  </TfrxReportPage>\n"
                       "</TfrxReport>\n"));
}

TEST(FrDesignDocument, AFailedSaveKeepsTheOldFileAndSaysWhyInGerman)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("Liste.fr3"));
    ASSERT_TRUE(kvtest::writeFile(file, kSmall));
    // One failing save: a label, the setup of the child run, a file size limit in bytes for the
    // child, and the reason the message must end with, empty when none is checked.
    struct Case
    {
        const char *why;
        kvtest::ChildSetup setup;
        qint64 sizeLimit; // 0: none
        QString reason;
    };
    const Case cases[] = {
        {"read-only folder", kvtest::ChildSetup{QString(), 0, true}, 0, QString()},
        {"full disk", kvtest::ChildSetup{}, 256,
         QStringLiteral("Die Datei ist größer, als der Datenträger oder das System erlaubt.")},
    };
    for (const Case &c : cases) {
        // Owner, group and others may read and enter the folder; nobody may write in it.
        if (c.setup.asOrdinaryUser)
            QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther |
                                                  QFile::ReadGroup | QFile::ExeGroup);
        const kvtest::ChildResult r = kvtest::runInChild(c.setup, [&](QDataStream &out) {
            FrDesignDocument doc;
            QString error;
            const bool loaded = doc.load(file, &error);
            // More than 500 characters of text push the saved file past the 256-byte limit of the
            // full-disk case.
            doc.setText(FrObjectRef{0, 0, 0}, QStringLiteral("Geändert ") + QString(500, QLatin1Char('x')));
            // The limit is set after loading so that only the save runs into it.
            if (c.sizeLimit)
                kvtest::limitFileSize(c.sizeLimit);
            const bool saved = doc.save(&error);
            // The results reach the parent through the stream in this order and are read back in
            // the same order.
            out << loaded << saved << error << doc.isModified();
        });
        // Write permission returns before any assertion, so a failing ASSERT cannot leave the
        // folder read-only for its cleanup.
        QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // A case whose child run is unavailable here is skipped.
        if (r.status == kvtest::ChildResult::Status::Unavailable)
            continue;
        ASSERT_EQ(r.status, kvtest::ChildResult::Status::Ok) << c.why << ": " << qPrintable(r.detail);
        QDataStream in(r.output);
        // saved starts true, so output that never arrives still fails the check for false.
        bool loaded = false, saved = true, modified = false;
        QString error;
        in >> loaded >> saved >> error >> modified;
        EXPECT_TRUE(loaded) << c.why;
        EXPECT_FALSE(saved) << c.why;
        EXPECT_TRUE(modified) << c.why;
        // Every message names the template and says it cannot be saved; only the full-disk case
        // checks the reason at its end.
        EXPECT_TRUE(error.startsWith(QStringLiteral("Die Druckvorlage"))) << c.why << ": " << qPrintable(error);
        EXPECT_TRUE(error.contains(QStringLiteral("kann nicht gespeichert werden"))) << qPrintable(error);
        if (!c.reason.isEmpty()) {
            EXPECT_TRUE(error.endsWith(c.reason)) << qPrintable(error);
        }
        // After the failed save the file still holds its original bytes.
        EXPECT_EQ(kvtest::readFile(file), kSmall) << c.why;
    }
}

TEST(FrDesignDocument, WhatIsNoTemplateIsNotOpened)
{
    // Empty input, XML that is not well-formed, a different root and a TfrxReport with only a data
    // page are all refused.
    const struct
    {
        QByteArray bytes;
        const char *why;
    } cases[] = {
        {"", "empty"},
        {"<a><b></a>", "broken XML"},
        {"<?xml version=\"1.0\"?><Zeugnisdaten/>", "another root"},
        {"<TfrxReport><TfrxDataPage Name=\"D\"/></TfrxReport>", "no report page"},
    };
    for (const auto &c : cases) {
        FrDesignDocument doc;
        QString error;
        // Each refused input must also leave an error text.
        EXPECT_FALSE(doc.loadBytes(c.bytes, QString(), &error)) << c.why;
        EXPECT_FALSE(error.isEmpty()) << c.why;
    }
}

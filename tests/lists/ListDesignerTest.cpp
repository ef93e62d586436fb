// A list template edited in the designer reaches the preview: a memo's new text at its new place in the prepared
// page and in the PDF, the designer's preview of the unsaved state, and the ways into the designer from the
// list chooser.
#include <gtest/gtest.h>

#include "ListFixture.h"
#include "ModalHelper.h"
#include "TestSupport.h"
#include "platform/ui/RecordingUi.h"
#include "report/view/FrDesignView.h"
#include "report/view/FrMemoTextDialog.h"
#include "report/view/TfrmDesignFR.h"
#include "reports/fKVFormularAuswahlFR.h"
#include "reports/fPreviewFR.h"
#include "resources/KVResources.h"

#include "WidgetInput.h"
#include <QAction>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTreeWidget>

using namespace kv;
using namespace kv::report;

namespace {

struct ListDesigner : ::testing::Test
{
    ListDesigner()
    {
        InitResources();
        listtest::fillClass30(doc);
        QDir().mkpath(dir.filePath(QStringLiteral("Listen")));
        file = dir.filePath(QStringLiteral("Listen/Namensliste Schüler.fr3"));
        original = kvtest::readFile(kvtest::dataPath(QStringLiteral("../../src/resources/lists/Listen/") +
                                                     QStringLiteral("Namensliste Schüler.fr3")));
        EXPECT_FALSE(original.isEmpty());
        EXPECT_TRUE(kvtest::writeFile(file, original));
    }

    // The memo "Titel" of the report title.
    static FrObjectRef titel(const FrDesignDocument &d)
    {
        const FrBand &band = d.layout().pages[0].bands[0];
        for (int i = 0; i < band.objects.size(); ++i)
            if (band.objects[i].name == QLatin1String("Titel"))
                return {0, 0, i};
        return {};
    }

    static const FrPreparedObject *shown(const FrPreparedReport &report, const QString &text)
    {
        if (report.pages.isEmpty())
            return nullptr;
        for (const FrPreparedObject &o : report.pages.first().objects)
            if (o.object.text == text)
                return &o;
        return nullptr;
    }

    GradeDocument doc;
    QTemporaryDir dir;
    QString file;
    QByteArray original;
    RecordingUi ui;
};

} // namespace

TEST_F(ListDesigner, AMemoChangedAndMovedInTheDesignerIsPrintedThere)
{
    QRectF before;
    {
        TfrmDesignFR designer;
        ASSERT_TRUE(designer.open(file));
        designer.show();
        FrDesignView *view = designer.view();
        const FrObjectRef ref = titel(designer.document());
        ASSERT_GE(ref.index, 0);
        before = designer.document().object(ref)->rect;
        // a double click opens the text, a drag moves it
        designer.execTextDialog = [](FrMemoTextDialog &dialog) {
            dialog.setText(QStringLiteral("Geänderte Namensliste [Zeugnis.Klasse]"));
            return true;
        };
        const QPoint at = (view->objectRect(ref).topLeft() + QPointF(20, 10)).toPoint();
        kvtest::mouseDClick(view, Qt::LeftButton, {}, at);
        kvtest::mousePress(view, Qt::LeftButton, {}, at);
        kvtest::mouseMove(view, at + QPoint(100, 6));
        kvtest::mouseRelease(view, Qt::LeftButton, {}, at + QPoint(100, 6));
        designer.acSpeichern->trigger();
        EXPECT_TRUE(designer.wasSaved());
        EXPECT_FALSE(designer.document().isModified());
    }
    EXPECT_NE(kvtest::readFile(file), original);

    TfrmPreviewFR preview;
    preview.setAutoLaunch(false);
    ASSERT_TRUE(preview.PreviewFormular(QString(), file, QString(), &doc, true));
    const FrPreparedObject *memo = shown(preview.prepared(), QStringLiteral("Geänderte Namensliste 4b"));
    ASSERT_NE(memo, nullptr);
    const double margin = 10 / 25.4 * 96;
    EXPECT_NEAR(memo->object.rect.left(), margin + before.left() + 100, 0.01);
    EXPECT_NEAR(memo->object.rect.top(), margin + before.top() + 6, 0.01);

    const QString pdf = dir.filePath(QStringLiteral("Liste.pdf"));
    ui.answerFile(pdf);
    preview.btPDFClick();
    EXPECT_TRUE(listtest::pdfText(pdf).contains(QStringLiteral("Geänderte Namensliste 4b")));
}

TEST_F(ListDesigner, ThePreviewCommandShowsTheUnsavedStateAndTheDesignerSavesOnClose)
{
    QString previewed;
    kvtest::onNextModal<TfrmDesignFR>([&](TfrmDesignFR *designer) {
        // the text editor offers the fields of the grade table beside the fixed names
        EXPECT_TRUE(designer->variables.contains(QStringLiteral("Zeugnis.Note_DE")));
        EXPECT_TRUE(designer->variables.contains(QStringLiteral("Schueler.NameVorname")));
        designer->document().setText(titel(designer->document()), QStringLiteral("Entwurf"));
        kvtest::onNextModal<TfrmPreviewFR>([&](TfrmPreviewFR *preview) {
            for (const FrPreparedObject &o : preview->prepared().pages.value(0).objects)
                if (o.object.text == QLatin1String("Entwurf"))
                    previewed = o.object.text;
            preview->close();
        });
        ASSERT_TRUE(designer->acVorschau->isEnabled());
        designer->acVorschau->trigger();
        ui.answer(100); // "Speichern"
        designer->close();
    });
    TfrmPreviewFR preview;
    preview.PreviewFormular(QString(), file, QString(), &doc, true); // the designer offers this grade table
    EXPECT_TRUE(preview.DesignFormular(file));
    EXPECT_EQ(previewed, QStringLiteral("Entwurf"));
    EXPECT_EQ(preview.result(), QDialog::Accepted);
    EXPECT_TRUE(kvtest::readFile(file).contains("Text=\"Entwurf\""));
}

TEST_F(ListDesigner, TheChooserOpensTheSelectedTemplateInTheDesigner)
{
    TfrmKVFormularAuswahlFR chooser;
    chooser.BaseDir = dir.filePath(QStringLiteral("Listen"));
    QString designed;
    chooser.design = [&](const QString &name) { designed = name; };
    chooser.RefreshTree();
    EXPECT_FALSE(chooser.btDesign->isEnabled());
    QTreeWidgetItem *fixed = chooser.tvFormu->topLevelItem(chooser.tvFormu->topLevelItemCount() - 1);
    chooser.tvFormu->setCurrentItem(fixed);
    EXPECT_FALSE(chooser.btDesign->isEnabled()); // a built-in printout has no template
    chooser.tvFormu->setCurrentItem(chooser.tvFormu->topLevelItem(0));
    ASSERT_TRUE(chooser.btDesign->isEnabled());
    chooser.btDesign->click();
    EXPECT_EQ(QDir::cleanPath(designed), QDir::cleanPath(file));
}

TEST_F(ListDesigner, ATemplateThatCannotBeReadIsReportedAndNotOpened)
{
    ASSERT_TRUE(kvtest::writeFile(file, "<TfrxReport><kaputt"));
    TfrmPreviewFR preview;
    EXPECT_FALSE(preview.DesignFormular(file));
    ASSERT_EQ(ui.asked().size(), 1);
    EXPECT_TRUE(ui.asked()[0].content.contains(QStringLiteral("kann nicht gelesen werden")))
        << ui.texts().join(QLatin1Char('\n')).toStdString();
}

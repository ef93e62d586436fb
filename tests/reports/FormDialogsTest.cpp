// The small dialogs the report-form helpers open: background and frame, paragraph control, the link
// dialog for selection texts and the document-variable dialog.
#include "../wp/WpTestHelpers.h"
#include "KeyInput.h"
#include "ModalHelper.h"
#include "WidgetInput.h"
#include "platform/ui/RecordingUi.h"
#include "reports/KVWPT.h"
#include "reports/fKVWPTAbsatzkontrolle.h"
#include "reports/fKVWPTDLGRTFVariableSet.h"
#include "reports/fKVWPTHyperlink.h"
#include "reports/fKVWPTWatermark.h"
#include "wp/model/WpAttributes.h"
#include "wp/model/WpEditor.h"
#include "wp/render/WpRichText.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>

using namespace kv;
using namespace kv::wp;

namespace {

void touch(const QString &path)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
}

QStringList items(const QComboBox *c)
{
    QStringList out;
    for (int i = 0; i < c->count(); ++i)
        out << c->itemText(i);
    return out;
}

} // namespace

TEST(WatermarkDialog, ListsPicturesOfBothFoldersAndFindsTheStoredOneWithoutRegardToCase)
{
    QTemporaryDir forms, data;
    touch(forms.filePath("Hintergrund_GS.BMP"));
    touch(forms.filePath("Logo.bmp"));
    touch(forms.filePath("Formular.zoz"));
    touch(data.filePath("Logo.bmp"));
    touch(data.filePath("Wappen.wmf"));
    touch(data.filePath(".Siegel.jpg")); // hidden entries are listed too
    touch(data.filePath("Wappen.png"));
    touch(data.filePath("Rahmen.emf"));
    touch(forms.filePath("Foto.JPEG"));
    touch(forms.filePath("Notiz.txt"));
    WpRichText view;
    view.fileName = forms.filePath("Formular.zoz");
    SetRTFVariable(view, "HG", "hintergrund_gs.bmp;10;20;2100;2970");
    SetRTFVariable(view, "RM4", "100;150;x;150");

    TfrmKVWPTWatermark d;
    d.readFrom(view, data.path());
    QStringList listed = items(d.eWasserzeichenFile);
    ASSERT_EQ(listed.value(0), "<kein>");
    listed.removeFirst();
    listed.sort();
    EXPECT_EQ(listed, QStringList({".Siegel.jpg", "Foto.JPEG", "Hintergrund_GS.BMP", "Logo.bmp", "Logo.bmp",
                                   "Rahmen.emf", "Wappen.png", "Wappen.wmf"}));
    EXPECT_EQ(d.eWasserzeichenFile->currentText(), "Hintergrund_GS.BMP");
    if (const QString pictures = qEnvironmentVariable("KV_DIALOG_PICTURES"); !pictures.isEmpty())
        d.grab().save(QDir(pictures).filePath(QStringLiteral("background-dialog.png")));
    EXPECT_EQ(d.eWasserzeichenX->text(), "10");
    EXPECT_EQ(d.eWasserzeichenH->text(), "2970");
    EXPECT_EQ(d.eRahmenLinks->value(), 100);
    EXPECT_EQ(d.eRahmenOben->value(), 150);
    EXPECT_EQ(d.eRahmenRechts->value(), 0);
    EXPECT_TRUE(d.eWasserzeichenScreen->isChecked());
    EXPECT_FALSE(d.eWasserzeichenScreen->isEnabled());

    // the file name is stored in lower case; a number that is none counts as 0
    d.eWasserzeichenX->setText("12a");
    d.eRahmenRechts->setValue(100);
    d.writeTo(view);
    EXPECT_EQ(GetRTFVariable(view, "HG"), "hintergrund_gs.bmp;0;20;2100;2970");
    EXPECT_EQ(GetRTFVariable(view, "RM4"), "100;150;100;150");
    EXPECT_TRUE(view.modified);
}

TEST(WatermarkDialog, MissingPictureShowsNoneAndAFrameWithAZeroSideIsDropped)
{
    QTemporaryDir forms;
    WpRichText view;
    view.fileName = forms.filePath("Formular.zoz");
    SetRTFVariable(view, "HG", "weg.bmp;5;6;7;8");
    SetRTFVariable(view, "RM4", "100;100;100;100");
    TfrmKVWPTWatermark d;
    d.readFrom(view, QString());
    EXPECT_EQ(d.eWasserzeichenFile->currentIndex(), 0);
    EXPECT_EQ(d.eWasserzeichenY->text(), "6");
    d.eRahmenUnten->setValue(0);
    d.writeTo(view);
    EXPECT_EQ(GetRTFVariable(view, "HG"), "");
    EXPECT_EQ(GetRTFVariable(view, "RM4"), "");
}

TEST(WatermarkDialog, CancelWritesNothing)
{
    WpRichText view;
    SetRTFVariable(view, "HG", "bild.bmp;1;2;3;4");
    view.modified = false;
    kvtest::onNextModal<TfrmKVWPTWatermark>([](TfrmKVWPTWatermark *d) {
        d->eRahmenLinks->setValue(50);
        d->reject();
    });
    EditWatermark(view, QString());
    EXPECT_EQ(GetRTFVariable(view, "HG"), "bild.bmp;1;2;3;4");
    EXPECT_FALSE(view.modified);
}

TEST(ParagraphControlDialog, ReadsAndWritesViewOptionsAndTheSelectedParagraphs)
{
    WpRichText view;
    view.document().body = {wptest::para("eins"), wptest::para("zwei"), wptest::para("drei")};
    view.document().body[1].attrs.set(ParKeep, 1); // the paragraph at the caret
    view.orphanControl = true;
    view.ignoreKeepN = true;
    WpEditor editor(&view.document());
    editor.setSelection(WpPosition{-1, {0}, 1}, WpPosition{-1, {1}, 1});

    TfrmKVWPTAbsatzkontrolle d;
    d.readFrom(view, editor);
    EXPECT_TRUE(d.cbAKOrphans->isChecked());
    EXPECT_TRUE(d.cbAKKeep->isChecked());
    EXPECT_FALSE(d.cbAKKeepN->isChecked());
    d.cbAKKeepN->setChecked(true);
    d.cbAKKeep->setChecked(false);
    d.writeTo(view, editor);
    EXPECT_TRUE(view.widowControl && view.orphanControl);
    EXPECT_FALSE(view.ignoreKeep || view.ignoreKeepN);
    const auto &body = view.document().body;
    for (int i : {0, 1}) {
        EXPECT_EQ(body[size_t(i)].attrs.value(ParKeepN), 1) << i;
        EXPECT_FALSE(body[size_t(i)].attrs.has(ParKeep)) << i;
    }
    EXPECT_FALSE(body[2].attrs.has(ParKeepN));
}

TEST(SelectionText, LinkDialogNeedsBothTextsAndTheTextGoesInAtTheCaret)
{
    WpRichText view;
    view.document().body = {wptest::para("Er ist  Schüler.")};
    WpEditor editor(&view.document());
    editor.setCaret(WpPosition{-1, {0}, 7});

    // OK with the choices left empty names the field and keeps the dialog open with the default text typed
    kv::RecordingUi ui;
    kvtest::onNextModal<TfrmKVWPTHyperlink>([&ui](TfrmKVWPTHyperlink *d) {
        EXPECT_EQ(d->windowTitle(), "Auswahltext einfügen");
        EXPECT_EQ(d->lbLink->text(), "Auswahlmöglichkeiten (durch Komma getrennt)");
        EXPECT_EQ(d->focusWidget(), d->edLinkText);
        textedittest::typeText(d->edLinkText, QStringLiteral("ein fleißiger"));
        QPushButton *ok = d->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok);
        kvtest::mouseClick(ok, Qt::LeftButton, {}, ok->rect().center());
        EXPECT_TRUE(d->isVisible());
        EXPECT_TRUE(ui.wasAsked(QStringLiteral("Bitte füllen Sie das Feld „Auswahlmöglichkeiten (durch Komma "
                                               "getrennt)“ aus.")));
        EXPECT_EQ(d->focusWidget(), d->edLinkURL);
        EXPECT_EQ(d->edLinkText->text(), QStringLiteral("ein fleißiger"));
        d->reject();
    });
    EXPECT_FALSE(InsertAuswahltext(view, editor));
    EXPECT_EQ(view.document().body[0].text(), "Er ist  Schüler.");

    kvtest::onNextModal<TfrmKVWPTHyperlink>([](TfrmKVWPTHyperlink *d) {
        d->edLinkText->setText("ein fleißiger");
        d->edLinkURL->setText("\"ein fleißiger\",\"ein ruhiger\",\"ein sehr guter\"");
        d->accept();
    });
    ASSERT_TRUE(InsertAuswahltext(view, editor));
    EXPECT_EQ(view.plainText().trimmed(), "Er ist ein fleißiger Schüler.");
    const auto links = view.document().fields(wpobjHyperlink, QString());
    ASSERT_EQ(links.size(), 1u);
    EXPECT_EQ(SplitCommaText(links[0].begin.object()->source),
              QStringList({"ein fleißiger", "ein ruhiger", "ein sehr guter"}));
    EXPECT_TRUE(editor.undo());
    EXPECT_EQ(view.document().body[0].text(), "Er ist  Schüler.");
}

TEST(DocumentVariableDialog, SetsTheNamedVariableAndRefusesAnEmptyName)
{
    kv::RecordingUi ui;
    WpRichText view;
    kvtest::onNextModal<TfrmKVWPRTFVariableSet>([](TfrmKVWPRTFVariableSet *d) {
        EXPECT_EQ(d->windowTitle(), " Dokumentvariable einfügen");
        d->edName->setText("Schulform");
        d->edWert->setText("Grundschule");
        d->accept();
    });
    EditRTFVariable(view);
    EXPECT_EQ(GetRTFVariable(view, "Schulform"), "Grundschule");

    ui.answer(kv::ResultOk);
    kvtest::onNextModal<TfrmKVWPRTFVariableSet>([](TfrmKVWPRTFVariableSet *d) {
        d->edWert->setText("x");
        d->accept();
    });
    const size_t before = view.document().variables.size();
    EditRTFVariable(view);
    EXPECT_EQ(view.document().variables.size(), before);
    EXPECT_TRUE(ui.wasAsked("braucht einen Namen"));
}

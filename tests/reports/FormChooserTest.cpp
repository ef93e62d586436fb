// The form collections as the form chooser lists them (collections, school-type filter, names with dots, the
// first-use pattern collection), the chooser window and the customise-forms hub.
#include "ModalHelper.h"
#include "ReportTestSupport.h"

#include "platform/ui/RecordingUi.h"
#include "platform/zip/ZipWriter.h"
#include "reports/FormCollection.h"
#include "reports/FormDownload.h"
#include "reports/fFormularauswahl.h"
#include "reports/fFormulareAnpassen.h"
#include "reports/fKVFormularAuswahlFR.h"
#include "reports/fPreviewFR.h"
#include "reports/fPreviewZeugnis.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTreeWidget>

using namespace kv;

namespace {

void touch(const QString &path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write("x");
}

QStringList texts(const QList<FormCollection::Entry> &entries)
{
    QStringList l;
    for (const FormCollection::Entry &e : entries)
        l << QString::number(int(e.kind)) + QLatin1Char(':') + e.text;
    return l;
}

QStringList childTexts(QTreeWidgetItem *node)
{
    QStringList l;
    for (int i = 0; i < node->childCount(); ++i)
        l << node->child(i)->text(0);
    return l;
}

QStringList topTexts(QTreeWidget *tree)
{
    QStringList l;
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        l << tree->topLevelItem(i)->text(0);
    return l;
}

QTreeWidgetItem *topNode(QTreeWidget *tree, const QString &text)
{
    const auto found = tree->findItems(text, Qt::MatchExactly);
    return found.isEmpty() ? nullptr : found.first();
}

// A forms folder with two collections, reserved folders and forms of several school types.
struct FormsFolder
{
    QTemporaryDir dir;
    QString path(const QString &relative) const { return dir.filePath(relative); }
    FormsFolder()
    {
        for (const char *f :
             {"Zeugnis NI/Zeugnis GS Klasse 3.zoz", "Zeugnis NI/Zeugnis HS Klasse 7.zoz",
              "Zeugnis NI/Zeugnis GS Liste.fr3", "Zeugnis NI/Abschluss/Zeugnis GS 4.zoz",
              "Zeugnis NI/Zeugnis v2.1 GS.zoz", "Zeugnis NI/liesmich.txt", "eigene/Jahresbericht.ZOZ",
              "listen/Klassenliste.fr3", "0_Download/neu.zoz", "Zeugniskopf/Kopf.skv", "Vorlagen/NI/Grundschule.zon"})
            touch(path(QString::fromUtf8(f)));
        QDir().mkpath(path(QStringLiteral("Zeugnis NI/Leer")));
    }
};

} // namespace

TEST(FormCollection, ListsCollectionsWithoutReservedFoldersSortedWithoutCase)
{
    FormsFolder forms;
    for (const char *name : {"KLASSENLISTEN", "Berichte", "briefe und drucksachen", "DokumentVorlagen", "aaa"})
        QDir().mkpath(forms.path(QString::fromUtf8(name)));
    EXPECT_EQ(FormCollection::collections(forms.dir.path()),
              QStringList({QStringLiteral("aaa"), QStringLiteral("eigene"), QStringLiteral("Zeugnis NI")}));
}

TEST(FormCollection, FolderContentUnderTheSchoolTypeFilter)
{
    FormsFolder forms;
    const QString ni = forms.path(QStringLiteral("Zeugnis NI"));
    struct Case
    {
        const char *type;
        QStringList expected; // kind 0 folder, 1 report form, 2 report-engine template
    } cases[] = {
        {"",
         {"0:Abschluss", "0:Leer", "2:Zeugnis GS Liste", "1:Zeugnis GS Klasse 3", "1:Zeugnis HS Klasse 7",
          "1:Zeugnis v2"}},
        {"GS", {"0:Abschluss", "0:Leer", "2:Zeugnis GS Liste", "1:Zeugnis GS Klasse 3"}},
        {"gy", {"0:Abschluss", "0:Leer"}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(texts(FormCollection::folderContent(ni, QString::fromUtf8(c.type))), c.expected) << c.type;
    // the extension is matched in any case, as on the file systems the forms come from
    EXPECT_EQ(texts(FormCollection::folderContent(forms.path(QStringLiteral("eigene")), QString())),
              QStringList({QStringLiteral("1:Jahresbericht")}));
}

TEST(FormCollection, PatternCollectionIsInstalledOnceAndOnlyForAState)
{
    QTemporaryDir program, forms;
    QDir().mkpath(program.filePath(QStringLiteral("Musterformulare")));
    ZipWriter zip;
    zip.addEntry(QStringLiteral("Zeugnis NI/Zeugnis GS Noten.zoz"), QByteArray("form"));
    zip.addEntry(QStringLiteral("../boese.zoz"), QByteArray("evil"));
    QByteArray archive;
    ASSERT_TRUE(zip.write(archive));
    QFile good(FormCollection::patternArchive(program.path(), QStringLiteral("NI")));
    ASSERT_TRUE(good.open(QIODevice::WriteOnly));
    good.write(archive);
    good.close();
    QFile broken(FormCollection::patternArchive(program.path(), QStringLiteral("HB")));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("PK\3\4 not really a zip");
    broken.close();

    EXPECT_FALSE(FormCollection::installPatternCollection(program.path(), forms.path(), QString()));
    EXPECT_FALSE(FormCollection::installPatternCollection(program.path(), forms.path(), QStringLiteral("BY")));
    EXPECT_FALSE(FormCollection::installPatternCollection(program.path(), forms.path(), QStringLiteral("../NI")));
    EXPECT_TRUE(QDir(forms.path()).isEmpty());

    const QString form = forms.filePath(QStringLiteral("Zeugnis NI/Zeugnis GS Noten.zoz"));
    ASSERT_TRUE(FormCollection::installPatternCollection(program.path(), forms.path(), QStringLiteral("NI")));
    EXPECT_TRUE(QFile::exists(form));
    EXPECT_FALSE(QFile::exists(QFileInfo(forms.path()).absolutePath() + QStringLiteral("/boese.zoz")));
    // once the state's folder exists the archive is not unpacked again, so a deleted form stays deleted
    QFile::remove(form);
    EXPECT_FALSE(FormCollection::installPatternCollection(program.path(), forms.path(), QStringLiteral("NI")));
    EXPECT_FALSE(QFile::exists(form));

    // a broken archive leaves the empty state folder and is not tried again
    EXPECT_TRUE(FormCollection::installPatternCollection(program.path(), forms.path(), QStringLiteral("HB")));
    EXPECT_TRUE(QDir(forms.filePath(QStringLiteral("Zeugnis HB"))).exists());
    EXPECT_FALSE(FormCollection::installPatternCollection(program.path(), forms.path(), QStringLiteral("HB")));
}

TEST(FormChooser, TreeFilterAndChoice)
{
    RecordingUi ui;
    FormsFolder forms;
    TfrmFormularauswahl dlg;
    dlg.FormsDir = forms.dir.path();
    dlg.SchoolType = QStringLiteral("HS");
    bool checked = false;
    kvtest::onNextModal<TfrmFormularauswahl>([&](TfrmFormularauswahl *d) {
        EXPECT_EQ(d->windowTitle(), QStringLiteral("Zeugnisformular auswählen"));
        EXPECT_EQ(d->minimumWidth(), 500);
        EXPECT_EQ(d->maximumWidth(), 508);
        EXPECT_GE(d->minimumHeight(), 400);
        EXPECT_EQ(d->cbFilter->currentText(), QStringLiteral("HS"));
        EXPECT_EQ(topTexts(d->tvFormu), QStringList({QStringLiteral("eigene"), QStringLiteral("Zeugnis NI")}));
        EXPECT_FALSE(d->btOK->isEnabled());
        EXPECT_FALSE(d->imgHinweis->isVisible());
        QTreeWidgetItem *ni = topNode(d->tvFormu, QStringLiteral("Zeugnis NI"));
        EXPECT_EQ(childTexts(ni), QStringList{QString::fromUtf8(TfrmFormularauswahl::PlaceholderText)});
        d->tvFormu->setCurrentItem(ni); // selecting expands
        EXPECT_EQ(childTexts(ni), QStringList({QStringLiteral("Abschluss"), QStringLiteral("Leer"),
                                               QStringLiteral("Zeugnis HS Klasse 7")}));
        EXPECT_FALSE(d->btOK->isEnabled());
        // an empty folder shows the placeholder when opened
        QTreeWidgetItem *empty = ni->child(1);
        empty->setExpanded(true);
        EXPECT_EQ(TfrmFormularauswahl::nodeImage(empty->child(0)), int(TfrmFormularauswahl::ImgPlaceholder));

        // "<alle>" lists every form again
        d->cbFilter->setCurrentIndex(0);
        d->cbFilterClick();
        EXPECT_TRUE(d->SchoolType.isEmpty());
        ni = topNode(d->tvFormu, QStringLiteral("Zeugnis NI"));
        d->tvFormu->setCurrentItem(ni);
        QTreeWidgetItem *dotted = nullptr, *engine = nullptr;
        for (int i = 0; i < ni->childCount(); ++i) {
            if (ni->child(i)->text(0) == QLatin1String("Zeugnis v2"))
                dotted = ni->child(i);
            if (ni->child(i)->text(0) == QLatin1String("Zeugnis GS Liste"))
                engine = ni->child(i);
        }
        ASSERT_TRUE(dotted && engine);
        d->tvFormu->setCurrentItem(engine);
        EXPECT_TRUE(d->btOK->isEnabled());
        EXPECT_TRUE(d->FileName.endsWith(QStringLiteral("/Zeugnis NI/Zeugnis GS Liste.fr3")));
        // a name with a further dot yields the path up to that dot, which does not exist
        d->tvFormu->setCurrentItem(dotted);
        EXPECT_EQ(d->FileName, forms.path(QStringLiteral("Zeugnis NI/Zeugnis v2.zoz")));
        EXPECT_TRUE(d->pmnuDeleteFormular->isEnabled());
        d->tvFormu->setCurrentItem(ni);
        EXPECT_FALSE(d->btOK->isEnabled());
        EXPECT_FALSE(d->pmnuDeleteFormular->isEnabled());
        d->tvFormu->setCurrentItem(ni->child(3)); // "Zeugnis GS Klasse 3"
        checked = true;
        d->btOK->click();
    });
    ASSERT_TRUE(dlg.Execute(QString()));
    EXPECT_TRUE(checked);
    EXPECT_EQ(dlg.FileName, forms.path(QStringLiteral("Zeugnis NI/Zeugnis GS Klasse 3.zoz")));
    EXPECT_TRUE(dlg.SchoolType.isEmpty());
}

TEST(FormChooser, CurrentFormIsPreselectedAndCancelGivesNoFile)
{
    RecordingUi ui;
    FormsFolder forms;
    TfrmFormularauswahl dlg;
    dlg.FormsDir = forms.dir.path();
    QString selected;
    kvtest::onNextModal<TfrmFormularauswahl>([&](TfrmFormularauswahl *d) {
        selected = d->tvFormu->currentItem() ? d->FileName : QString();
        EXPECT_TRUE(d->btOK->isEnabled());
        d->btCancel->click();
    });
    EXPECT_FALSE(dlg.Execute(forms.path(QStringLiteral("Zeugnis NI/Abschluss/Zeugnis GS 4.zoz"))));
    EXPECT_EQ(selected, forms.path(QStringLiteral("Zeugnis NI/Abschluss/Zeugnis GS 4.zoz")));
    EXPECT_TRUE(dlg.FileName.isEmpty());
}

TEST(FormChooser, EmptyOrMissingFormsFolder)
{
    RecordingUi ui;
    QTemporaryDir forms;
    int downloads = 0;
    const FormDownload::Runner previous = FormDownload::setRunner([&](QWidget *) {
        ++downloads;
        touch(forms.filePath(QStringLiteral("Neu/Zeugnis GS.zoz")));
    });
    TfrmFormularauswahl dlg;
    dlg.FormsDir = forms.path();
    kvtest::onNextModal<TfrmFormularauswahl>([&](TfrmFormularauswahl *d) {
        EXPECT_EQ(d->tvFormu->topLevelItemCount(), 0);
        EXPECT_TRUE(d->imgHinweis->isVisible());
        EXPECT_FALSE(d->cbFilter->isVisible());
        EXPECT_FALSE(d->btPreview->isVisible());
        EXPECT_EQ(d->btDownload->palette().color(QPalette::ButtonText), QColor(Qt::red));
        // a click into the empty tree opens the download; what it installed is listed afterwards
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(20, 20),
                          d->tvFormu->viewport()->mapToGlobal(QPointF(20, 20)), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QApplication::sendEvent(d->tvFormu->viewport(), &press);
        EXPECT_EQ(downloads, 1);
        EXPECT_EQ(topTexts(d->tvFormu), QStringList{QStringLiteral("Neu")});
        EXPECT_FALSE(d->imgHinweis->isVisible());
        EXPECT_NE(d->btDownload->palette().color(QPalette::ButtonText), QColor(Qt::red));
        d->reject();
    });
    EXPECT_FALSE(dlg.Execute(QString()));
    FormDownload::setRunner(previous);
    EXPECT_TRUE(ui.asked().isEmpty());

    // without the download window the user is told that it is not there
    FormDownload::run(nullptr);
    EXPECT_TRUE(ui.wasAsked(QStringLiteral("nicht zur Verfügung")));

    ui.clear();
    TfrmFormularauswahl missing;
    missing.FormsDir = forms.filePath(QStringLiteral("gibt es nicht"));
    kvtest::onNextModal<TfrmFormularauswahl>([](TfrmFormularauswahl *d) { d->reject(); });
    EXPECT_FALSE(missing.Execute(QString()));
    ASSERT_EQ(ui.asked().size(), 1);
    EXPECT_TRUE(ui.asked()[0].content.startsWith(QStringLiteral("Fehler 202:\nDer ausgewählte Formularordner")));
    EXPECT_EQ(ui.beeps(), 1);
}

TEST(FormChooser, DeleteAsksAndMovesTheFormToTheTrash)
{
    RecordingUi ui;
    FormsFolder forms;
    const QString form = forms.path(QStringLiteral("Zeugnis NI/Zeugnis HS Klasse 7.zoz"));
    TfrmFormularauswahl dlg;
    dlg.FormsDir = forms.dir.path();
    ui.answer(101); // "Abbrechen"
    ui.answer(100); // "Formular löschen"
    kvtest::onNextModal<TfrmFormularauswahl>([&](TfrmFormularauswahl *d) {
        QTreeWidgetItem *ni = topNode(d->tvFormu, QStringLiteral("Zeugnis NI"));
        d->tvFormu->setCurrentItem(ni);
        for (int i = 0; i < ni->childCount(); ++i)
            if (ni->child(i)->text(0) == QLatin1String("Zeugnis HS Klasse 7"))
                d->tvFormu->setCurrentItem(ni->child(i));
        d->pmnuDeleteFormularClick();
        EXPECT_TRUE(QFile::exists(form));
        d->pmnuDeleteFormularClick();
        EXPECT_FALSE(QFile::exists(form));
        ni = topNode(d->tvFormu, QStringLiteral("Zeugnis NI"));
        EXPECT_TRUE(ni->isExpanded());
        EXPECT_FALSE(childTexts(ni).contains(QStringLiteral("Zeugnis HS Klasse 7")));
        // a form that is gone already is not asked about
        d->FileName = form;
        d->pmnuDeleteFormularClick();
        d->reject();
    });
    dlg.Execute(QString());
    ASSERT_EQ(ui.asked().size(), 2);
    EXPECT_EQ(ui.asked()[0].instruction, QStringLiteral("Ausgewähltes Formular löschen?"));
    EXPECT_EQ(ui.asked()[0].content, QStringLiteral("Möchten Sie das Formular <B>Zeugnis HS Klasse 7.zoz</B> wirklich "
                                                    "aus der Formularsammlung löschen?"));
    EXPECT_EQ(ui.asked()[0].buttons, QStringList({QStringLiteral("Formular löschen"), QStringLiteral("Abbrechen")}));
}

TEST(FormChooser, PreviewShowsTheFormWithoutPupil)
{
    RecordingUi ui;
    FormsFolder forms;
    TfrmFormularauswahl dlg;
    dlg.FormsDir = forms.dir.path();
    dlg.FileName = forms.path(QStringLiteral("Zeugnis NI/Zeugnis GS Klasse 3.zoz"));
    QString caption;
    kvtest::onNextModal<TfrmPreviewZeugnis>([&](TfrmPreviewZeugnis *p) {
        caption = p->windowTitle();
        p->close();
    });
    dlg.btPreviewClick();
    EXPECT_EQ(caption, QStringLiteral("Druckvorschau: Formular Zeugnis GS Klasse 3.zoz"));
}

TEST(FormChooser, PreviewShowsAReportEngineTemplateUnlessOpenedFromSuchAPreview)
{
    RecordingUi ui;
    FormsFolder forms;
    const QString file = forms.path(QStringLiteral("Zeugnis NI/Zeugnis GS Liste.fr3"));
    {
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<TfrxReport Version=\"4.9\">\n"
                  "<TfrxReportPage Name=\"Page1\" PaperWidth=\"210\" PaperHeight=\"297\"/>\n</TfrxReport>\n");
    }
    TfrmFormularauswahl dlg;
    dlg.FormsDir = forms.dir.path();
    dlg.FileName = file;
    QString caption, shownForm;
    bool formButton = true;
    kvtest::onNextModal<TfrmPreviewFR>([&](TfrmPreviewFR *p) {
        caption = p->windowTitle();
        shownForm = p->statusForm();
        formButton = p->formButton()->isEnabled();
        p->close();
    });
    dlg.btPreviewClick();
    EXPECT_EQ(caption, QStringLiteral("Druckvorschau"));
    EXPECT_EQ(shownForm, QStringLiteral("Formular:  Zeugnis GS Liste.fr3"));
    EXPECT_FALSE(formButton); // no pupil, so no report data to change

    // opened while a report-engine preview is shown, the chooser offers no preview; otherwise it does
    for (const bool fromPreview : {true, false}) {
        SCOPED_TRACE(fromPreview ? "from a preview" : "from elsewhere");
        TfrmPreviewFR open;
        if (fromPreview)
            open.show();
        TfrmFormularauswahl chooser;
        chooser.FormsDir = forms.dir.path();
        bool previewEnabled = !fromPreview;
        kvtest::onNextModal<TfrmFormularauswahl>([&](TfrmFormularauswahl *c) {
            if (const QString pictures = qEnvironmentVariable("KV_DIALOG_PICTURES"); !pictures.isEmpty())
                c->grab().save(QDir(pictures).filePath(fromPreview ? QStringLiteral("form-chooser-from-preview.png")
                                                                   : QStringLiteral("form-chooser.png")));
            previewEnabled = c->btPreview->isEnabled();
            c->reject();
        });
        chooser.Execute(QString());
        EXPECT_EQ(previewEnabled, !fromPreview);
    }
}

// A template previewed from the chooser is filled from the open grade file: the school's values, and a class
// list's pupils.
TEST(FormChooser, ReportEngineTemplatePreviewReadsTheOpenGradeFile)
{
    RecordingUi ui;
    FormsFolder forms;
    GradeDocument doc;
    reporttest::fillClass(doc);
    doc.Schulname1 = QStringLiteral("Grundschule am See");
    const QString file = forms.path(QStringLiteral("Zeugnis NI/Zeugnis GS Liste.fr3"));
    {
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<TfrxReport Version=\"4.9\">\n"
                  "<TfrxReportPage Name=\"Page1\" PaperWidth=\"210\" PaperHeight=\"297\">\n"
                  "<TfrxReportTitle Name=\"Title\" Top=\"0\" Height=\"20\" Width=\"718\">"
                  "<TfrxMemoView Name=\"MemoSchule\" Left=\"0\" Top=\"0\" Width=\"400\" Height=\"18\" "
                  "Text=\"[Schule.Schulname1]\"/></TfrxReportTitle>\n"
                  "<TfrxMasterData Name=\"Schueler\" Top=\"40\" Height=\"20\" Width=\"718\">"
                  "<TfrxMemoView Name=\"MemoName\" Left=\"0\" Top=\"0\" Width=\"400\" Height=\"18\" "
                  "Text=\"[Schueler.Vorname]\"/></TfrxMasterData>\n"
                  "</TfrxReportPage>\n</TfrxReport>\n");
    }
    TfrmFormularauswahl dlg(doc);
    dlg.FormsDir = forms.dir.path();
    dlg.FileName = file;
    QStringList shown;
    kvtest::onNextModal<TfrmPreviewFR>([&](TfrmPreviewFR *p) {
        for (const report::FrPreparedPage &page : p->prepared().pages)
            for (const report::FrPreparedObject &o : page.objects)
                shown << o.object.text;
        p->close();
    });
    dlg.btPreviewClick();
    EXPECT_TRUE(shown.contains(QStringLiteral("Grundschule am See"))) << shown.join(u'|').toStdString();
    for (const char *pupil : {"Anna", "Ben", "Clara"})
        EXPECT_TRUE(shown.contains(QLatin1String(pupil))) << pupil;
}

// Both choosers list a file whatever the letter case of its suffix, and what they return leads to that file.
TEST(FormTree, BothChoosersReturnTheFileAsItIsSpelled)
{
    QTemporaryDir forms;
    const QString report = forms.filePath(QStringLiteral("eigene/Jahresbericht.ZOZ"));
    const QString list = forms.filePath(QStringLiteral("eigene/Sitzplan.Fr3"));
    touch(report);
    touch(list);

    TfrmFormularauswahl chooser;
    chooser.FormsDir = forms.path();
    chooser.RefreshTree();
    QTreeWidgetItem *eigene = topNode(chooser.tvFormu, QStringLiteral("eigene"));
    ASSERT_TRUE(eigene);
    chooser.tvFormu->setCurrentItem(eigene);
    EXPECT_EQ(childTexts(eigene), QStringList({QStringLiteral("Sitzplan"), QStringLiteral("Jahresbericht")}));
    chooser.tvFormu->setCurrentItem(eigene->child(1));
    EXPECT_EQ(chooser.FileName, report);
    // the class form given as its full path is found again
    chooser.tvFormu->clearSelection();
    chooser.CurrentForm = list;
    chooser.RefreshTree();
    ASSERT_TRUE(chooser.tvFormu->currentItem());
    EXPECT_EQ(chooser.tvFormu->currentItem()->text(0), QStringLiteral("Sitzplan"));
    EXPECT_EQ(chooser.FileName, list);

    TfrmKVFormularAuswahlFR lists;
    lists.BaseDir = forms.filePath(QStringLiteral("eigene"));
    lists.RefreshTree();
    QTreeWidgetItem *sitzplan = topNode(lists.tvFormu, QStringLiteral("Sitzplan"));
    ASSERT_TRUE(sitzplan);
    lists.tvFormu->setCurrentItem(sitzplan);
    EXPECT_EQ(lists.FileName, list);
    EXPECT_TRUE(lists.btOK->isEnabled());

    // without a folder only the built-in printouts are offered, never the files of the working folder
    TfrmKVFormularAuswahlFR none;
    none.RefreshTree();
    EXPECT_EQ(topTexts(none.tvFormu), QStringList({QString::fromUtf8(TfrmKVFormularAuswahlFR::FixedEinzelfach),
                                                   QString::fromUtf8(TfrmKVFormularAuswahlFR::FixedZensurentabelle)}));
}

TEST(FormsHub, ChoicesAndTheLevelFormat)
{
    RecordingUi ui;
    QTemporaryDir forms;
    struct Case
    {
        const char *button; // nullptr: closed by the close box
        int result;
        int format;
    } cases[] = {
        {"btnOK", 0, 1},
        {"btKopfBearbeiten", TfrmFormulareAnpassen::ChoiceKopf, 2},
        {"btFormularordner", TfrmFormulareAnpassen::ChoiceFormularordner, 0},
        {nullptr, 0, 3},
    };
    for (const Case &c : cases) {
        TfrmFormulareAnpassen hub(forms.path());
        QStringList helps;
        hub.showHelp = [&](const QString &name, const QString &caption) { helps << name + caption; };
        int format = 3;
        kvtest::onNextModal<TfrmFormulareAnpassen>([&](TfrmFormulareAnpassen *d) {
            EXPECT_EQ(d->cbAVSVKZFormat->currentIndex(), 3);
            d->btFormularservice->click();
            d->btFremdsprache->click();
            d->cbAVSVKZFormat->setCurrentIndex(c.button ? c.format : 1);
            if (c.button)
                d->findChild<QPushButton *>(QLatin1String(c.button))->click();
            else
                d->reject();
        });
        EXPECT_EQ(hub.Execute(format), c.result) << (c.button ? c.button : "close box");
        EXPECT_EQ(format, c.format);
        EXPECT_EQ(helps, QStringList({QStringLiteral("RFT_InfoKVXFormularservice Hilfe"),
                                      QStringLiteral("RFT_InfoFaecherliste Hilfe")}));
    }
}

TEST(FormsHub, EditingChoicesNeedAWritableFormsFolder)
{
    RecordingUi ui;
    QTemporaryDir forms;
    TfrmFormulareAnpassen hub(forms.filePath(QStringLiteral("fehlt")));
    int format = 0;
    bool stayedOpen = false;
    kvtest::onNextModal<TfrmFormulareAnpassen>([&](TfrmFormulareAnpassen *d) {
        d->choose(TfrmFormulareAnpassen::ChoiceZeugnisformulare);
        stayedOpen = d->isVisible();
        d->choose(TfrmFormulareAnpassen::ChoiceKopf);
    });
    EXPECT_EQ(hub.Execute(format), TfrmFormulareAnpassen::ChoiceKopf);
    EXPECT_TRUE(stayedOpen);
}

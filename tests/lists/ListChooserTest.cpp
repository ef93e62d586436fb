// The list-template chooser: the tree it builds from the folder (filled one level at a time), what a choice
// returns, the missing folder, and deleting a template into the trash.
#include <gtest/gtest.h>

#include "ModalHelper.h"
#include "platform/ui/RecordingUi.h"
#include "reports/fKVFormularAuswahlFR.h"

#include "WidgetInput.h"
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeWidget>

using namespace kv;
using Chooser = TfrmKVFormularAuswahlFR;

namespace {

struct ListFolder
{
    ListFolder(const QStringList &files)
    {
        for (const QString &f : files) {
            const QString p = path(f);
            QDir().mkpath(QFileInfo(p).absolutePath());
            if (!f.endsWith(QLatin1Char('/'))) {
                QFile file(p);
                EXPECT_TRUE(file.open(QIODevice::WriteOnly));
            }
        }
    }
    QString path(const QString &relative) const { return dir.path() + QStringLiteral("/Listen/") + relative; }
    QString base() const { return dir.path() + QStringLiteral("/Listen"); }
    QTemporaryDir dir;
};

// "text:image" of the nodes of one level.
QStringList level(QTreeWidget *tree, QTreeWidgetItem *parent = nullptr)
{
    QStringList out;
    const int n = parent ? parent->childCount() : tree->topLevelItemCount();
    for (int i = 0; i < n; ++i) {
        QTreeWidgetItem *item = parent ? parent->child(i) : tree->topLevelItem(i);
        out.append(item->text(0) + QLatin1Char(':') + QString::number(Chooser::nodeImage(item)));
    }
    return out;
}

QTreeWidgetItem *find(QTreeWidget *tree, const QString &text, QTreeWidgetItem *parent = nullptr)
{
    const int n = parent ? parent->childCount() : tree->topLevelItemCount();
    for (int i = 0; i < n; ++i) {
        QTreeWidgetItem *item = parent ? parent->child(i) : tree->topLevelItem(i);
        if (item->text(0) == text)
            return item;
    }
    return nullptr;
}

const QString kEinzelfach = QStringLiteral("Zeugniseinträge Einzelfach (aktuelle Tabellenspalte):3");
const QString kTabelle = QStringLiteral("Zensurentabelle:3");

} // namespace

TEST(ListChooser, TreeListsFoldersThenTemplatesThenTheBuiltInPrintouts)
{
    ListFolder f({QStringLiteral("telefonliste.fr3"), QStringLiteral("Adressenliste.fr3"),
                  QStringLiteral("Zeugnis GS.zoz"), QStringLiteral("Notizen.txt"), QStringLiteral("Klasse 5/"),
                  QStringLiteral("archiv/Alt.fr3"), QStringLiteral("Noten.v2.fr3"), QStringLiteral("leer/")});
    Chooser d;
    d.BaseDir = f.base();
    d.RefreshTree();
    EXPECT_EQ(level(d.tvFormu),
              QStringList({QStringLiteral("archiv:0"), QStringLiteral("Klasse 5:0"), QStringLiteral("leer:0"),
                           QStringLiteral("Adressenliste:5"), QStringLiteral("Noten:5"),
                           QStringLiteral("telefonliste:5"), kEinzelfach, kTabelle}));
    EXPECT_EQ(d.tvFormu->currentItem(), nullptr);
    EXPECT_FALSE(d.btOK->isEnabled());

    // a folder is filled when it is expanded
    QTreeWidgetItem *archiv = find(d.tvFormu, QStringLiteral("archiv"));
    EXPECT_EQ(level(d.tvFormu, archiv), QStringList({QStringLiteral("kein Formular installiert:4")}));
    d.tvFormu->setCurrentItem(archiv);
    EXPECT_TRUE(archiv->isExpanded());
    EXPECT_EQ(level(d.tvFormu, archiv), QStringList({QStringLiteral("Alt:5")}));
    EXPECT_FALSE(d.btOK->isEnabled());
    d.tvFormu->setCurrentItem(archiv->child(0));
    EXPECT_TRUE(d.btOK->isEnabled());
    EXPECT_EQ(d.FileName, f.path(QStringLiteral("archiv/Alt.fr3")));

    // an empty folder shows the placeholder, which chooses nothing and keeps the last choice
    QTreeWidgetItem *leer = find(d.tvFormu, QStringLiteral("leer"));
    d.tvFormu->setCurrentItem(leer);
    ASSERT_EQ(level(d.tvFormu, leer), QStringList({QStringLiteral("kein Formular installiert:4")}));
    d.tvFormu->setCurrentItem(leer->child(0));
    EXPECT_FALSE(d.btOK->isEnabled());
    EXPECT_FALSE(d.pmnuDeleteFormular->isEnabled());
    EXPECT_EQ(d.FileName, f.path(QStringLiteral("archiv/Alt.fr3")));

    // a name with a further dot is listed up to it: the path made from it does not exist
    d.tvFormu->setCurrentItem(find(d.tvFormu, QStringLiteral("Noten")));
    EXPECT_EQ(d.FileName, f.path(QStringLiteral("Noten.fr3")));
    EXPECT_FALSE(QFile::exists(d.FileName));

    // a built-in printout returns its text; deleting it is offered but does nothing
    RecordingUi ui;
    d.tvFormu->setCurrentItem(find(d.tvFormu, QStringLiteral("Zensurentabelle")));
    EXPECT_EQ(d.FileName, QStringLiteral("Zensurentabelle"));
    EXPECT_TRUE(d.pmnuDeleteFormular->isEnabled());
    d.pmnuDeleteFormularClick();
    EXPECT_TRUE(ui.asked().isEmpty());
}

// Folders and templates stand in German order: letter case does not count, umlauts stand with their base letters.
TEST(ListChooser, NamesAreInGermanOrder)
{
    ListFolder f({QStringLiteral("Zensurenliste.fr3"), QStringLiteral("Übersicht.fr3"), QStringLiteral("uhr.fr3"),
                  QStringLiteral("Adressen.fr3"), QStringLiteral("Zeugnisse/"), QStringLiteral("Ärzte/"),
                  QStringLiteral("berichte/Öffentlich.fr3"), QStringLiteral("berichte/Ort.fr3"),
                  QStringLiteral("berichte/Zahl.fr3")});
    Chooser d;
    d.BaseDir = f.base();
    d.RefreshTree();
    EXPECT_EQ(level(d.tvFormu),
              QStringList({QStringLiteral("Ärzte:0"), QStringLiteral("berichte:0"), QStringLiteral("Zeugnisse:0"),
                           QStringLiteral("Adressen:5"), QStringLiteral("Übersicht:5"), QStringLiteral("uhr:5"),
                           QStringLiteral("Zensurenliste:5"), kEinzelfach, kTabelle}));
    QTreeWidgetItem *berichte = find(d.tvFormu, QStringLiteral("berichte"));
    ASSERT_TRUE(berichte);
    d.tvFormu->setCurrentItem(berichte);
    EXPECT_EQ(level(d.tvFormu, berichte),
              QStringList({QStringLiteral("Öffentlich:5"), QStringLiteral("Ort:5"), QStringLiteral("Zahl:5")}));
}

TEST(ListChooser, ExecuteSelectsTheLastChoiceOrReportsAMissingFolder)
{
    ListFolder f({QStringLiteral("Telefonliste.fr3")});
    {
        Chooser d;
        d.BaseDir = f.base();
        kvtest::onNextModal<Chooser>([](Chooser *c) {
            EXPECT_TRUE(c->btOK->isEnabled());
            c->btOK->click();
        });
        EXPECT_TRUE(d.Execute(QStringLiteral("Telefonliste")));
        EXPECT_EQ(d.FileName, f.path(QStringLiteral("Telefonliste.fr3")));
    }
    {
        Chooser d;
        d.BaseDir = f.base();
        d.FileName = QStringLiteral("alt");
        kvtest::onNextModal<Chooser>([](Chooser *c) { c->btCancel->click(); });
        EXPECT_FALSE(d.Execute(QString()));
        EXPECT_TRUE(d.FileName.isEmpty());
    }
    RecordingUi ui;
    Chooser d;
    d.BaseDir = f.dir.path() + QStringLiteral("/fehlt");
    QStringList tree;
    kvtest::onNextModal<Chooser>([&](Chooser *c) {
        tree = level(c->tvFormu);
        c->reject();
    });
    EXPECT_FALSE(d.Execute(QString()));
    EXPECT_EQ(tree, QStringList({kEinzelfach, kTabelle}));
    ASSERT_TRUE(ui.wasAsked(QStringLiteral("Fehler 202:\nDer ausgewählte Formularordner wurde nicht gefunden.")));
}

TEST(ListChooser, DeletingTheLastTemplateOfAFolderLeavesThePlaceholder)
{
    ListFolder f({QStringLiteral("Klasse 5/Sitzplan.fr3"), QStringLiteral("Telefonliste.fr3")});
    RecordingUi ui;
    Chooser d;
    d.BaseDir = f.base();
    d.RefreshTree();
    QTreeWidgetItem *folder = find(d.tvFormu, QStringLiteral("Klasse 5"));
    d.tvFormu->setCurrentItem(folder);
    d.tvFormu->setCurrentItem(find(d.tvFormu, QStringLiteral("Sitzplan"), folder));
    ui.answer(101); // "Abbrechen"
    d.pmnuDeleteFormularClick();
    EXPECT_TRUE(QFile::exists(f.path(QStringLiteral("Klasse 5/Sitzplan.fr3"))));
    ui.answer(100); // "Formular löschen"
    d.pmnuDeleteFormularClick();
    EXPECT_FALSE(QFile::exists(f.path(QStringLiteral("Klasse 5/Sitzplan.fr3"))));
    folder = find(d.tvFormu, QStringLiteral("Klasse 5"));
    EXPECT_TRUE(folder->isExpanded());
    EXPECT_EQ(level(d.tvFormu, folder), QStringList({QStringLiteral("kein Formular installiert:4")}));
    ASSERT_EQ(ui.asked().size(), 2);
    EXPECT_EQ(ui.asked()[0].title, QStringLiteral("Formularsammlung"));
    EXPECT_EQ(ui.asked()[0].content, QStringLiteral("Möchten Sie das Formular <B>Sitzplan.fr3</B> wirklich aus der "
                                                    "Formularsammlung löschen?"));
    EXPECT_EQ(ui.asked()[0].buttons, QStringList({QStringLiteral("Formular löschen"), QStringLiteral("Abbrechen")}));

    // a root-level template: the whole tree is built anew
    d.tvFormu->setCurrentItem(find(d.tvFormu, QStringLiteral("Telefonliste")));
    ui.answer(100);
    d.pmnuDeleteFormularClick();
    EXPECT_EQ(find(d.tvFormu, QStringLiteral("Telefonliste")), nullptr);
}

TEST(ListChooser, OpensWithoutAChoiceUntilTheUserMakesOne)
{
    // no sub-folders: the first node is a template, which the tree would make current when it gets the focus
    ListFolder f({QStringLiteral("Telefonliste.fr3")});
    Chooser d;
    d.BaseDir = f.base();
    QString fileOnOpen = QStringLiteral("unset");
    bool okOnOpen = true;
    QString chosen;
    kvtest::onNextModal<Chooser>([&](Chooser *c) {
        // the window gets the focus as it is shown; give that time to settle
        QElapsedTimer settle;
        settle.start();
        while (settle.elapsed() < 200)
            QApplication::processEvents(QEventLoop::AllEvents, 20);
        if (const QString pictures = qEnvironmentVariable("KV_DIALOG_PICTURES"); !pictures.isEmpty())
            c->grab().save(QDir(pictures).filePath(QStringLiteral("list-chooser-on-open.png")));
        fileOnOpen = c->FileName;
        okOnOpen = c->btOK->isEnabled();
        EXPECT_TRUE(c->tvFormu->selectedItems().isEmpty());
        EXPECT_EQ(c->tvFormu->currentItem(), nullptr); // nothing even looks chosen
        EXPECT_FALSE(c->pmnuDeleteFormular->isEnabled());
        c->btOK->click(); // disabled: nothing happens
        // the user's first click chooses (the press makes the node current before it selects it)
        QTreeWidgetItem *item = find(c->tvFormu, QStringLiteral("Telefonliste"));
        kvtest::mouseClick(c->tvFormu->viewport(), Qt::LeftButton, {}, c->tvFormu->visualItemRect(item).center());
        chosen = c->FileName;
        EXPECT_TRUE(c->btOK->isEnabled());
        c->btCancel->click();
    });
    EXPECT_FALSE(d.Execute(QString()));
    EXPECT_TRUE(fileOnOpen.isEmpty());
    EXPECT_FALSE(okOnOpen);
    EXPECT_EQ(chosen, f.path(QStringLiteral("Telefonliste.fr3")));
}

// A double click on a folder opens it, as a single click does; the second click of it closed the folder again.
TEST(ListChooser, DoubleClickOnAFolderLeavesItOpen)
{
    ListFolder f({QStringLiteral("archiv/Alt.fr3"), QStringLiteral("Telefonliste.fr3")});
    Chooser d;
    d.BaseDir = f.base();
    bool expanded = false;
    kvtest::onNextModal<Chooser>([&](Chooser *c) {
        QTreeWidgetItem *archiv = find(c->tvFormu, QStringLiteral("archiv"));
        kvtest::mouseDClick(c->tvFormu->viewport(), Qt::LeftButton, {}, c->tvFormu->visualItemRect(archiv).center());
        expanded = archiv->isExpanded();
        c->btCancel->click();
    });
    d.Execute(QString());
    EXPECT_TRUE(expanded);
}

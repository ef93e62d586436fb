// The report-data dialog driven through its controls.
#include "DialogDriver.h"

#include "core/GradeDocument.h"
#include "core/KVText.h"
#include "core/kvSchule.h"
#include "mainwindow/fZeugnisdaten.h"
#include "platform/ui/RecordingUi.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace kv;
using namespace dlgtest;

namespace {

class ReportDataDialog : public ::testing::Test
{
protected:
    void SetUp() override
    {
        setTodayForTests(QDate(2024, 9, 15));
        doc.ResetGradeTable();
        doc.setModified(false);
        form = makeFile("Klasse.zoz");
    }
    void TearDown() override { setTodayForTests(QDate()); }

    QString makeFile(const QString &name)
    {
        const QString path = dir.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        return path;
    }

    bool run(TfrmZeugnisdaten &dlg, std::function<void()> script)
    {
        whenShown(&dlg, std::move(script));
        return dlg.Execute();
    }

    QTemporaryDir dir;
    QString form;
    GradeDocument doc;
    RecordingUi ui;
};

TEST_F(ReportDataDialog, SetsTheReportDataOfANewClass)
{
    bool stillOpen = false;
    QString formLabelBefore, formLabelAfter, shownYear;
    DataDialogHooks hooks;
    hooks.chooseForm = [&](FormChoiceRequest &r) {
        EXPECT_EQ(r.formExt, "zoz");
        r.fileName = form;
        r.schoolType = "GY";
        return true;
    };
    TfrmZeugnisdaten dlg(doc, dir.path(), hooks);
    const bool ok = run(dlg, [&] {
        formLabelBefore = child<QLabel>(&dlg, "eFormular")->text();
        shownYear = child<QComboBox>(&dlg, "eSchuljahr")->currentText();
        typeInto(child<QLineEdit>(&dlg, "eLehrer"), "Frau#Kurz");
        child<QPushButton>(&dlg, "btnOK")->click(); // no form chosen yet
        stillOpen = dlg.isVisible();
        child<QPushButton>(&dlg, "btFormular")->click();
        formLabelAfter = child<QLabel>(&dlg, "eFormular")->text();
        choose(child<QComboBox>(&dlg, "eHalbjahr"), "2. Halbjahr");
        choose(child<QComboBox>(&dlg, "eSchuljahr"), "2023/2024");
        typeInto(child<QLineEdit>(&dlg, "eAusstellungsort"), "Celle");
        typeInto(child<QLineEdit>(&dlg, "eAusstellungsdatum"), "03.07.2024");
        typeInto(child<QLineEdit>(&dlg, "eKonferenzdatum"), "28.06.2024#");
        child<QComboBox>(&dlg, "eUnterschriftKL")->setCurrentText("Klassenleitung");
        child<QComboBox>(&dlg, "eUnterschriftSL")->setCurrentText("Konrektorin");
        typeInto(child<QLineEdit>(&dlg, "eUnterrichtsbeginn"), "19.08.2024, 8 Uhr");
        typeInto(child<QLineEdit>(&dlg, "eElternsprechtag"), "12.11.2024");
        child<QCheckBox>(&dlg, "eNotenAlsText")->setChecked(true);
        child<QCheckBox>(&dlg, "eEntwertungLeerfelder")->setChecked(false);
        child<QPushButton>(&dlg, "btnOK")->click();
    });
    EXPECT_TRUE(stillOpen);
    EXPECT_TRUE(ok);
    ASSERT_EQ(ui.asked().size(), 1);
    EXPECT_EQ(ui.asked()[0].kind, RecordingUi::Kind::Message);
    EXPECT_EQ(ui.asked()[0].content, QStringLiteral("Bitte wählen Sie zunächst ein Zeugnisformular aus."));
    EXPECT_EQ(formLabelBefore, QStringLiteral("<-- Bitte Zeugnisformular auswählen"));
    EXPECT_EQ(formLabelAfter, "Klasse.zoz");
    EXPECT_EQ(shownYear, "2024/2025");

    EXPECT_EQ(doc.Zeugnisformular, form);
    EXPECT_EQ(doc.FormularFilter, "GY");
    EXPECT_EQ(doc.Halbjahr, 2);
    EXPECT_EQ(doc.Schuljahr, "2023/2024");
    EXPECT_EQ(doc.Lehrer, "Frau Kurz"); // "#" would shift the joined header fields
    EXPECT_EQ(doc.Ausstellungsort, "Celle");
    EXPECT_EQ(doc.Ausstellungsdatum, "03.07.2024");
    EXPECT_EQ(doc.Konferenzdatum, "28.06.2024 ");
    EXPECT_EQ(doc.UnterschriftKL, "Klassenleitung");
    EXPECT_EQ(doc.UnterschriftSL, "Konrektorin");
    EXPECT_EQ(doc.Unterrichtsbeginn, "19.08.2024, 8 Uhr");
    EXPECT_EQ(doc.Elternsprechtag, "12.11.2024");
    EXPECT_TRUE(doc.NotenAlsTextDrucken);
    EXPECT_FALSE(doc.EntwertungLeerfelder);
    EXPECT_TRUE(doc.GradeFileModified());
    // The report run sees the new data.
    EXPECT_EQ(Schule().Schuljahr, "2023/2024");
    EXPECT_EQ(Schule().Halbjahr, 2);
    EXPECT_EQ(Schule().Ort, "Celle");
    EXPECT_EQ(Schule().Zeugnisdatum, QDate(2024, 7, 3));
}

TEST_F(ReportDataDialog, LoadsStoredValuesAndCancelWritesNothing)
{
    doc.Zeugnisformular = form;
    doc.Halbjahr = 3;
    doc.Schuljahr = "1999/2000";
    doc.Lehrer = "Kurz";
    doc.UnterschriftKL = "Frei getippt";
    doc.Zwischenzeugnis = true;
    doc.Zeugniskopie = true;
    TfrmZeugnisdaten dlg(doc, dir.path());
    QString half, year, kl;
    QStringList years;
    bool interim = true, copy = false;
    const bool ok = run(dlg, [&] {
        half = child<QComboBox>(&dlg, "eHalbjahr")->currentText();
        auto *sj = child<QComboBox>(&dlg, "eSchuljahr");
        year = sj->currentText();
        for (int i = 0; i < sj->count(); ++i)
            years.append(sj->itemText(i));
        kl = child<QComboBox>(&dlg, "eUnterschriftKL")->currentText();
        interim = child<QCheckBox>(&dlg, "eZwischenzeugnis")->isChecked();
        copy = child<QCheckBox>(&dlg, "eZeugniskopie")->isChecked();
        replaceText(child<QLineEdit>(&dlg, "eLehrer"), "Lang");
        child<QPushButton>(&dlg, "btnCancel")->click();
    });
    EXPECT_FALSE(ok);
    EXPECT_EQ(half, "2. Halbjahr");
    EXPECT_EQ(year, "1999/2000");
    EXPECT_EQ(years.first(), "1999/2000");
    EXPECT_EQ(years.mid(1).first(), "2014/2015");
    EXPECT_EQ(years.last(), "2026/2027");
    EXPECT_EQ(years.size(), 14);
    EXPECT_EQ(kl, "Frei getippt");
    // Both stamps stored: loading runs the click rule in order, so the copy stamp wins.
    EXPECT_FALSE(interim);
    EXPECT_TRUE(copy);
    EXPECT_EQ(doc.Lehrer, "Kurz");
    EXPECT_FALSE(doc.GradeFileModified());

    // Confirming keeps a school year outside the offered range and stores half-year 2.
    TfrmZeugnisdaten again(doc, dir.path());
    run(again, [&] { child<QPushButton>(&again, "btnOK")->click(); });
    EXPECT_EQ(doc.Schuljahr, "1999/2000");
    EXPECT_EQ(doc.Halbjahr, 2);
}

TEST_F(ReportDataDialog, ReportEngineFormUsesTheStandardHeader)
{
    doc.Zeugnisformular = makeFile("Liste.FR3");
    doc.EigenerZeugniskopf = true;
    TfrmZeugnisdaten dlg(doc, dir.path());
    QString head;
    bool enabled = true;
    run(dlg, [&] {
        head = child<QComboBox>(&dlg, "eZeugniskopf")->currentText();
        enabled = child<QComboBox>(&dlg, "eZeugniskopf")->isEnabled();
        child<QPushButton>(&dlg, "btnOK")->click();
    });
    EXPECT_EQ(head, "Standardkopf");
    EXPECT_FALSE(enabled);
    EXPECT_FALSE(doc.EigenerZeugniskopf);
}

TEST_F(ReportDataDialog, StampsExcludeEachOther)
{
    doc.Zeugnisformular = form;
    TfrmZeugnisdaten dlg(doc, dir.path());
    run(dlg, [&] {
        auto *interim = child<QCheckBox>(&dlg, "eZwischenzeugnis");
        auto *copy = child<QCheckBox>(&dlg, "eZeugniskopie");
        interim->click();
        copy->click();
        EXPECT_FALSE(interim->isChecked());
        interim->click();
        EXPECT_FALSE(copy->isChecked());
        interim->click(); // unchecking leaves the other alone
        EXPECT_FALSE(copy->isChecked());
        copy->click();
        child<QPushButton>(&dlg, "btnOK")->click();
    });
    EXPECT_FALSE(doc.Zwischenzeugnis);
    EXPECT_TRUE(doc.Zeugniskopie);
}

// The signature lists offer entries; a typed title that begins like a longer entry stays as typed when the
// field is left.
TEST_F(ReportDataDialog, TypedSignatureTitleStaysAsTyped)
{
    doc.Zeugnisformular = form;
    TfrmZeugnisdaten dlg(doc, dir.path());
    QString shownSL;
    const bool ok = run(dlg, [&] {
        auto *kl = child<QComboBox>(&dlg, "eUnterschriftKL");
        auto *sl = child<QComboBox>(&dlg, "eUnterschriftSL");
        QApplication::setActiveWindow(&dlg); // the completion of a list runs only while it has the focus
        typeKeys(kl, "Klassenlehrer");
        sendKey(kl, Qt::Key_Tab);
        typeKeys(sl, "Rektor");
        shownSL = sl->currentText();
        sendKey(sl, Qt::Key_Tab);
        child<QPushButton>(&dlg, "btnOK")->click();
    });
    EXPECT_TRUE(ok);
    EXPECT_EQ(shownSL, "Rektor");
    EXPECT_EQ(doc.UnterschriftKL, "Klassenlehrer");
    EXPECT_EQ(doc.UnterschriftSL, "Rektor");
}

TEST_F(ReportDataDialog, CancelAfterTheChooserKeepsWhatWasStored)
{
    const QString other = makeFile("Jahr.zoz");
    doc.Zeugnisformular = form;
    bool headerEdited = false;
    DataDialogHooks hooks;
    hooks.chooseForm = [&](FormChoiceRequest &r) {
        EXPECT_EQ(r.current, form);
        r.fileName = other;
        return true;
    };
    hooks.editHeader = [&] {
        headerEdited = true;
        doc.EigenerZeugniskopf = true;
    };
    TfrmZeugnisdaten dlg(doc, dir.path(), hooks);
    QString head;
    const bool ok = run(dlg, [&] {
        typeInto(child<QLineEdit>(&dlg, "eAusstellungsort"), "Celle");
        child<QPushButton>(&dlg, "btFormular")->click();
        child<QPushButton>(&dlg, "btEigenerKopf")->click();
        head = child<QComboBox>(&dlg, "eZeugniskopf")->currentText();
        child<QPushButton>(&dlg, "btnCancel")->click();
    });
    EXPECT_FALSE(ok);
    EXPECT_TRUE(headerEdited);
    EXPECT_EQ(head, "Eigener Zeugniskopf");
    EXPECT_EQ(doc.Zeugnisformular, other);
    EXPECT_EQ(doc.Ausstellungsort, "Celle");
    // The stored values belong to the file: it counts as changed.
    EXPECT_TRUE(doc.GradeFileModified());
}

// The dates are free texts, but a date typed into one of them must name a real day: OK and the buttons that store
// the values refuse it with a message and the focus on the field. Stored texts and words pass as they are.
TEST_F(ReportDataDialog, ImpossibleTypedDateIsRefused)
{
    doc.Zeugnisformular = form;
    doc.Konferenzdatum = QStringLiteral("30.02.2010");
    int chooserRuns = 0;
    DataDialogHooks hooks;
    hooks.chooseForm = [&](FormChoiceRequest &) {
        ++chooserRuns;
        return false;
    };
    TfrmZeugnisdaten dlg(doc, dir.path(), hooks);
    bool stillOpen = false;
    bool focusOnField = false;
    const bool ok = run(dlg, [&] {
        QLineEdit *issued = child<QLineEdit>(&dlg, "eAusstellungsdatum");
        typeInto(child<QLineEdit>(&dlg, "eElternsprechtag"), "nach Vereinbarung, 14.30 Uhr");
        typeInto(issued, "31.02.2014");
        child<QPushButton>(&dlg, "btnOK")->click();
        stillOpen = dlg.isVisible();
        focusOnField = dlg.focusWidget() == issued;
        child<QPushButton>(&dlg, "btFormular")->click();
        typeInto(child<QLineEdit>(&dlg, "eUnterrichtsbeginn"), "am 31.04. um 8 Uhr");
        replaceText(issued, "28.02.2014");
        child<QPushButton>(&dlg, "btnOK")->click();
        replaceText(child<QLineEdit>(&dlg, "eUnterrichtsbeginn"), "am 30.04. um 8 Uhr");
        child<QPushButton>(&dlg, "btnOK")->click();
    });
    EXPECT_TRUE(ok);
    EXPECT_TRUE(stillOpen);
    EXPECT_TRUE(focusOnField);
    EXPECT_EQ(chooserRuns, 0);
    ASSERT_EQ(ui.asked().size(), 3);
    EXPECT_EQ(ui.asked()[0].content,
              QStringLiteral("Das Datum \"31.02.2014\" im Feld \"Ausstellungsdatum\" gibt es nicht.\n\nBitte geben Sie "
                             "einen Tag ein, den es gibt, in der Form TT.MM.JJJJ."));
    EXPECT_TRUE(ui.asked()[2].content.startsWith(QStringLiteral("Das Datum \"31.04.\" im Feld \"Unterrichtsbeginn\"")));
    EXPECT_EQ(doc.Ausstellungsdatum, QStringLiteral("28.02.2014"));
    EXPECT_EQ(doc.Unterrichtsbeginn, QStringLiteral("am 30.04. um 8 Uhr"));
    EXPECT_EQ(doc.Elternsprechtag, QStringLiteral("nach Vereinbarung, 14.30 Uhr"));
    EXPECT_EQ(doc.Konferenzdatum, QStringLiteral("30.02.2010")) << "a stored text is kept as it is";
}

TEST_F(ReportDataDialog, DeletedFormIsRefused)
{
    doc.Zeugnisformular = form;
    TfrmZeugnisdaten dlg(doc, dir.path());
    QString label;
    const bool ok = run(dlg, [&] {
        QFile::remove(form);
        child<QPushButton>(&dlg, "btnOK")->click();
        dlg.close(); // the close box cancels
    });
    EXPECT_FALSE(ok);
    ASSERT_EQ(ui.asked().size(), 1);
    EXPECT_EQ(ui.asked()[0].content, QStringLiteral("Bitte wählen Sie zunächst ein Zeugnisformular aus."));

    TfrmZeugnisdaten again(doc, dir.path());
    run(again, [&] {
        label = child<QLabel>(&again, "eFormular")->text();
        EXPECT_FALSE(child<QPushButton>(&again, "btFormular")->isEnabled()); // no chooser connected
        again.close();
    });
    EXPECT_EQ(label, QStringLiteral("<-- Bitte Zeugnisformular auswählen"));
}

} // namespace

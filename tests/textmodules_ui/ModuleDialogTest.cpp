// The module edit dialog: what the code field takes, the font size shared by its uses, the default areas after
// the collection's own, and the variables menu that inserts at the caret.
#include "ModalHelper.h"
#include "TextModuleWindowFixture.h"
#include "textmodules/ui/TfrmTBEditEx.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>

#include <utility>

using namespace kv;

namespace {

class ModuleDialogTest : public TextModuleWindowTest
{
protected:
    void SetUp() override
    {
        TextModuleWindowTest::SetUp();
        collection({{"AV1", "a", "AV", 1}, {"XY1", "b", "XY", 0}, {"sv2", "c", "sv", 0}});
    }
};

QStringList items(const QComboBox *box)
{
    QStringList out;
    for (int i = 0; i < box->count(); ++i)
        out << box->itemText(i);
    return out;
}

QAction *findAction(QMenu *menu, const QString &text)
{
    for (QAction *a : menu->actions()) {
        if (a->text() == text)
            return a;
        if (a->menu())
            if (QAction *inner = findAction(a->menu(), text))
                return inner;
    }
    return nullptr;
}

} // namespace

TEST_F(ModuleDialogTest, TheCodeFieldTakesLettersDigitsUnderscoreAndUmlautsOnly)
{
    TfrmTBEditEx d;
    d.show();
    for (const QString &typed : {QStringLiteral("A"), QStringLiteral("V"), QStringLiteral("-"), QStringLiteral("1"),
                                 QStringLiteral(" "), QStringLiteral("+"), QStringLiteral("_"), QStringLiteral("ä"),
                                 QStringLiteral("ß"), QStringLiteral("."), QStringLiteral("Ü")}) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, typed);
        QApplication::sendEvent(d.edCode, &press);
    }
    EXPECT_EQ(d.edCode->text(), QStringLiteral("AV1_äßÜ"));
}

// The default areas follow the collection's own, each once whatever its letter case; the size chosen in one use
// opens the next use when it lies from 11 to 29, else 10.
// Tab in the text box goes on to the next control; no tab character gets into the module.
TEST_F(ModuleDialogTest, TabLeavesTheTextBox)
{
    TfrmTBEditEx d;
    d.show();
    for (const auto &[key, text] : {std::pair{int(Qt::Key_A), "a"}, {int(Qt::Key_Tab), "\t"}, {int(Qt::Key_B), "b"}}) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString::fromLatin1(text));
        QApplication::sendEvent(d.edText, &press);
    }
    EXPECT_EQ(d.edText->toPlainText(), QStringLiteral("ab"));
}

TEST_F(ModuleDialogTest, DefaultAreasFollowTheOwnOnesAndTheFontSizeCarriesOver)
{
    QStringList areas;
    int opened = 0;
    kvtest::onNextModal<TfrmTBEditEx>([&](TfrmTBEditEx *d) {
        areas = items(d->cbBereich);
        d->eFontSize->setValue(30);
        d->btnCancel->click();
    });
    TfrmTBEditEx::NewBaustein(nullptr, QString(), QString(), QStringLiteral("XY"), 0, false);
    EXPECT_EQ(areas, (QStringList{"AV", "XY", "sv", "BM", "VS", "AG", "IN", "DE:LS", "DE:SR", "DE:SP", "MA:ME", "MA:RF",
                                  "MA:ZA", "BPS", "SLE"}));

    for (const auto &[chosen, next] : {std::pair{30, 10}, std::pair{12, 12}}) {
        kvtest::onNextModal<TfrmTBEditEx>([&, chosen = chosen](TfrmTBEditEx *d) {
            d->eFontSize->setValue(chosen);
            d->btnCancel->click();
        });
        TfrmTBEditEx::NewBaustein(nullptr, QString(), QString(), QString(), 0, false);
        kvtest::onNextModal<TfrmTBEditEx>([&](TfrmTBEditEx *d) {
            opened = d->eFontSize->value();
            EXPECT_EQ(d->edText->font().pointSize(), opened);
            d->btnCancel->click();
        });
        TfrmTBEditEx::EditBaustein(nullptr, 0);
        EXPECT_EQ(opened, next) << chosen;
    }
}

TEST_F(ModuleDialogTest, AVariableFromTheMenuReplacesTheSelectionAndEnablesSaving)
{
    TfrmTBEditEx d;
    d.show();
    d.edCode->setText(QStringLiteral("AV9"));
    d.edText->setPlainText(QStringLiteral("XX arbeitet mit."));
    QTextCursor c = d.edText->textCursor();
    c.setPosition(0);
    c.setPosition(2, QTextCursor::KeepAnchor);
    d.edText->setTextCursor(c);
    ASSERT_EQ(d.pmnuVariablen->title(), QStringLiteral("Textvariable einfügen"));
    QStringList submenus;
    for (QAction *a : d.pmnuVariablen->actions())
        if (a->menu())
            submenus << a->text();
    EXPECT_EQ(submenus, (QStringList{"Schüler", "Schule", "Datum"}));
    QAction *erSie = findAction(d.pmnuVariablen, QStringLiteral("<Er/Sie>"));
    ASSERT_TRUE(erSie);
    d.btnOK->setEnabled(false);
    erSie->trigger();
    EXPECT_EQ(d.edText->toPlainText(), QStringLiteral("<Er/Sie> arbeitet mit."));
    EXPECT_TRUE(d.btnOK->isEnabled());
    EXPECT_TRUE(findAction(d.pmnuVariablen, QStringLiteral("<SchuleInternet>")));
    EXPECT_TRUE(findAction(d.pmnuVariablen, QStringLiteral("<Tag>")));
}

// Module texts keep the CR LF line breaks of their files: saving an edited module leaves a text's line breaks as
// they were, and lines typed into a new module are stored with CR LF as well.
// The text comes back as it was given, with CR LF line breaks; no-break spaces ("z. B.", "S. 5") stay what they are.
TEST_F(ModuleDialogTest, TextKeepsItsCharactersAndCrLfLineBreaks)
{
    const QString text = QStringLiteral("Zeile 1\r\nz.\u00a0B. Seite\u00a05");
    Textbausteine().AddBaustein(QStringLiteral("ZW1"), text, QStringLiteral("AV"), 0);
    kvtest::onNextModal<TfrmTBEditEx>([](TfrmTBEditEx *d) {
        d->cbTBWertung->setCurrentIndex(2); // only the rating changes
        d->btnOK->click();
    });
    ASSERT_TRUE(TfrmTBEditEx::EditBaustein(nullptr, Textbausteine().IndexOfKuerzel(QStringLiteral("ZW1"))));
    EXPECT_EQ(module(QStringLiteral("ZW1"))->Text, text);
    EXPECT_EQ(module(QStringLiteral("ZW1"))->Wertung, 2);

    kvtest::onNextModal<TfrmTBEditEx>([](TfrmTBEditEx *d) {
        d->edCode->setText(QStringLiteral("ZW2"));
        d->edText->setPlainText(QStringLiteral("oben\nunten 5\u00a0km"));
        d->btnOK->click();
    });
    ASSERT_TRUE(TfrmTBEditEx::NewBaustein(nullptr, QString(), QString(), QString(), 0, false));
    EXPECT_EQ(module(QStringLiteral("ZW2"))->Text, QStringLiteral("oben\r\nunten 5\u00a0km"));
}

// The Qt dialogs: content tags, file filters, task-dialog answers, wait window and hourglass nesting.
#include "WidgetInput.h"

#include "platform/ui/QtUiService.h"
#include "resources/KVResources.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QIcon>
#include <QImage>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTimer>

#include <functional>

#include <gtest/gtest.h>

using namespace kv;

namespace {
// Runs action on the next modal dialog once it is shown.
void onDialog(std::function<void(QDialog *)> action)
{
    // Deferred by a zero timer so it runs inside the dialog's own event loop once the blocking
    // call has shown it; call onDialog before the call that opens the dialog.
    QTimer::singleShot(0, [action] {
        auto *dlg = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        ASSERT_NE(dlg, nullptr);
        action(dlg);
    });
}

// Matches the button text exactly, mnemonic ampersand included as in &OK, and returns nullptr when
// none matches.
QAbstractButton *buttonWithText(QDialog *dlg, const QString &text)
{
    for (QAbstractButton *b : dlg->findChildren<QAbstractButton *>())
        if (b->text() == text)
            return b;
    return nullptr;
}
} // namespace

TEST(QtUi, ContentTagsAndFilters)
{
    struct Tag
    {
        QString in, out;
    };
    // Only br, b and i survive, in lower case. Every other angle bracket and each & are escaped,
    // so a placeholder like <Schulname1> shows as text, and CR LF becomes br.
    const Tag tags[] = {
        {"a<br>b<BR><b>fett</b> <i>kursiv</I>", "a<br>b<br><b>fett</b> <i>kursiv</i>"},
        {"<Schulname1> & <script>", "&lt;Schulname1&gt; &amp; &lt;script&gt;"},
        {"Zeile 1\r\nZeile 2", "Zeile 1<br>Zeile 2"},
    };
    for (const Tag &t : tags)
        EXPECT_EQ(QtUiService::contentToHtml(t.in), t.out);

    // Filters come as description|patterns pairs. Semicolons between patterns become spaces and
    // the patterns are added in brackets, while a description already ending in (*.*) is not given
    // them twice.
    EXPECT_EQ(QtUiService::qtFilters(QStringLiteral("Notendateien|*.zon;*.xml;*.zonx|Alle Dateien (*.*)|*.*")),
              QStringList({"Notendateien (*.zon *.xml *.zonx)", "Alle Dateien (*.*)"}));
    EXPECT_EQ(QtUiService::qtFilters(QString()), QStringList());
    // The index counts pairs from 1, so 2 picks *.zonx. *.* yields no suffix, a non-empty third
    // argument wins over the filter, and an index past the end gives an empty string.
    EXPECT_EQ(QtUiService::suffixForFilter(QStringLiteral("XML|*.xml|Zip|*.zonx"), 2, QString()),
              QStringLiteral("zonx"));
    EXPECT_EQ(QtUiService::suffixForFilter(QStringLiteral("Alle|*.*"), 1, QString()), QString());
    EXPECT_EQ(QtUiService::suffixForFilter(QStringLiteral("XML|*.xml"), 1, QStringLiteral("zon")),
              QStringLiteral("zon"));
    EXPECT_EQ(QtUiService::suffixForFilter(QStringLiteral("XML|*.xml"), 5, QString()), QString());
}

TEST(QtUi, TaskDialogAnswers)
{
    QtUiService ui;
    TaskDialog d;
    d.instruction = QStringLiteral("Updateprüfung");
    d.buttons = {TaskButton{100, QStringLiteral("Ja, Updates suchen")}, TaskButton{101, QStringLiteral("Nein")}};
    d.verificationText = QStringLiteral("Nicht mehr fragen");
    onDialog([](QDialog *dlg) {
        EXPECT_EQ(dlg->windowTitle(), QStringLiteral("KVX Zensoria light"));
        dlg->findChild<QCheckBox *>()->setChecked(true);
        buttonWithText(dlg, QStringLiteral("Nein"))->click();
    });
    bool checked = false;
    // The answer is the id of the clicked button, and the check box state is written through the
    // pointer; with no title set, the window shows the product name.
    EXPECT_EQ(ui.taskDialog(d, &checked), 101);
    EXPECT_TRUE(checked);

    // Closed without a button: the custom "Abbrechen" when there is one, else Cancel.
    d.buttons.append(TaskButton{102, QStringLiteral("Abbrechen")});
    d.commandLinks = true;
    // Closing without a button maps to the custom Abbrechen id 102 even with command links; once
    // that button is removed, closing gives ResultCancel.
    onDialog([](QDialog *dlg) { dlg->reject(); });
    EXPECT_EQ(ui.taskDialog(d, nullptr), 102);
    d.buttons.removeLast();
    onDialog([](QDialog *dlg) { dlg->reject(); });
    EXPECT_EQ(ui.taskDialog(d, nullptr), ResultCancel);
}

// Enter answers with the button that has the keyboard: the default one while nobody moved it, the button the
// teacher went to with Tab, Shift+Tab or an arrow key once moved (as the task dialogs do).
TEST(QtUi, TaskDialogEnterPressesTheFocusedButton)
{
    struct Case
    {
        const char *what;
        QList<int> keys; // sent before Enter
        int answer;
    };
    // Focus starts on the default button 101. Tab, Shift+Tab or Left moves it to 100, and a second
    // Tab returns it to 101.
    const Case cases[] = {
        {"Enter alone", {}, 101},
        {"Tab", {Qt::Key_Tab}, 100},
        {"Shift+Tab", {Qt::Key_Backtab}, 100},
        {"Tab twice", {Qt::Key_Tab, Qt::Key_Tab}, 101},
        {"Left arrow", {Qt::Key_Left}, 100},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QtUiService ui;
        TaskDialog d;
        d.instruction = QStringLiteral("Die Änderungen in der Vorschau gehen beim Schließen verloren.");
        d.buttons = {TaskButton{100, QStringLiteral("Schließen")}, TaskButton{101, QStringLiteral("Abbrechen")}};
        d.defaultButton = 101;
        QString focusedBeforeEnter;
        onDialog([&c, &focusedBeforeEnter](QDialog *dlg) {
            // Activated so key events reach the dialog and focusWidget reports the button inside
            // it.
            QApplication::setActiveWindow(dlg);
            for (int key : c.keys)
                kvtest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : dlg, key);
            QWidget *focused = QApplication::focusWidget() ? QApplication::focusWidget() : dlg;
            if (auto *b = qobject_cast<QAbstractButton *>(focused))
                focusedBeforeEnter = b->text();
            kvtest::keyClick(focused, Qt::Key_Return);
            if (dlg->isVisible())
                dlg->reject(); // Enter did nothing: the test fails on the answer, not on a hanging dialog
        });
        EXPECT_EQ(ui.taskDialog(d, nullptr), c.answer) << "focus before Enter: " << focusedBeforeEnter.toStdString();
    }
}

TEST(QtUi, PasswordPrompt)
{
    QtUiService ui;
    onDialog([](QDialog *dlg) {
        // The title is the fixed prompt title, and the field ePW masks what is typed.
        EXPECT_EQ(dlg->windowTitle(), QStringLiteral("Bitte Kennwort eingeben"));
        auto *edit = dlg->findChild<QLineEdit *>(QStringLiteral("ePW"));
        EXPECT_EQ(edit->echoMode(), QLineEdit::Password);
        edit->setText(QStringLiteral("geheim"));
        buttonWithText(dlg, QStringLiteral("&OK"))->click();
    });
    QString value;
    EXPECT_TRUE(ui.inputPassword(QStringLiteral("Programmkennwort"), QString(), value));
    EXPECT_EQ(value, QStringLiteral("geheim"));
    onDialog([](QDialog *dlg) { dlg->reject(); });
    // Cancelling returns false and leaves the caller's string as it was.
    QString untouched = QStringLiteral("x");
    EXPECT_FALSE(ui.inputPassword(QStringLiteral("Programmkennwort"), QString(), untouched));
    EXPECT_EQ(untouched, QStringLiteral("x"));
}

TEST(QtUi, FileDialogStartsInAFolderThatExistsWithAnEmptyName)
{
    // A folder that is not there (the old program's Windows folder, a folder the program does not ship) must not
    // turn up in the name field; the dialog opens in the nearest folder that exists.
    QTemporaryDir dir;
    // Canonical paths are used on both sides because the temporary folder may be reached through a
    // symbolic link.
    const QString home = QDir(dir.path()).canonicalPath();
    // A missing folder, even several levels deep, opens the nearest existing one, here the
    // temporary folder, and a given file name is kept. For the Windows path only the empty name is
    // checked, since the folder shown there is not fixed.
    const struct
    {
        QString initialDir, fileName, shownDir, shownName;
    } cases[] = {
        {home + QStringLiteral("/Musterformulare"), QString(), home, QString()},
        {home + QStringLiteral("/a/b/c"), QStringLiteral("KVX_Textbausteine.tbs"), home,
         QStringLiteral("KVX_Textbausteine.tbs")},
        {QStringLiteral("c:\\zeugnis\\zdaten"), QString(), QString(), QString()},
        {home, QString(), home, QString()},
    };
    QtUiService ui;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.initialDir.toStdString());
        QString shownDir, shownName;
        onDialog([&](QDialog *dlg) {
            auto *fd = qobject_cast<QFileDialog *>(dlg);
            ASSERT_NE(fd, nullptr);
            shownDir = QDir(fd->directory()).canonicalPath();
            auto *name = fd->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
            ASSERT_NE(name, nullptr);
            shownName = name->text();
            dlg->reject();
        });
        FileDialogRequest request;
        request.title = QStringLiteral("Datei öffnen");
        request.initialDir = c.initialDir;
        request.fileName = c.fileName;
        // Every dialog is rejected, so the result is empty.
        EXPECT_TRUE(ui.openFileName(request).isEmpty());
        if (!c.shownDir.isEmpty()) {
            EXPECT_EQ(shownDir.toStdString(), c.shownDir.toStdString());
        }
        EXPECT_EQ(shownName.toStdString(), c.shownName.toStdString());
    }
}

TEST(QtUi, HookRunsBeforeEveryQuestion)
{
    // The program hides its stay-on-top splash here; a dialog must never be shown before the hook ran.
    QtUiService ui;
    int calls = 0;
    // The hook counts its calls. Each dialog kind must see the count already raised when it shows,
    // and after the hook is cleared with {} the count stays at 3.
    ui.setBeforeQuestion([&calls] { ++calls; });
    int seenAtShow = -1;
    onDialog([&](QDialog *dlg) {
        seenAtShow = calls;
        dlg->reject();
    });
    QString value;
    ui.inputPassword(QStringLiteral("Kennwort"), QString(), value);
    EXPECT_EQ(seenAtShow, 1);
    onDialog([&](QDialog *dlg) {
        seenAtShow = calls;
        dlg->reject();
    });
    ui.messageBox(QStringLiteral("Falsches Kennwort"), QString(), ButtonOk, DialogIcon::None, false);
    EXPECT_EQ(seenAtShow, 2);
    TaskDialog d;
    d.instruction = QStringLiteral("Frage");
    d.standardButtons = ButtonOk;
    onDialog([&](QDialog *dlg) {
        seenAtShow = calls;
        dlg->reject();
    });
    ui.taskDialog(d, nullptr);
    EXPECT_EQ(seenAtShow, 3);
    ui.setBeforeQuestion({});
    onDialog([](QDialog *dlg) { dlg->reject(); });
    ui.messageBox(QStringLiteral("Ohne Haken"), QString(), ButtonOk, DialogIcon::None, false);
    EXPECT_EQ(calls, 3);
}

TEST(QtUi, ProgramIconIsDrawnFromItsSvg)
{
    // The program icon is an SVG: it must load (the SVG image plug-in is installed) and look like the bitmap.
    InitResources();
    // InitResources must run first so the embedded icons resolve. Three sample points compare the
    // drawn SVG with the bitmap, allowing a summed red, green and blue difference below 120.
    const QImage drawn = QIcon(QStringLiteral(":/icons/kvx-zensoria.svg")).pixmap(128, 128).toImage();
    ASSERT_FALSE(drawn.isNull());
    const QImage bitmap(QStringLiteral(":/icons/kvx-zensoria.png"));
    ASSERT_FALSE(bitmap.isNull());
    // Blue ground, white letter, yellow band where the bitmap has them.
    for (const QPoint p : {QPoint(20, 20), QPoint(64, 30), QPoint(64, 100)}) {
        const QColor a = drawn.pixelColor(p), b = bitmap.pixelColor(p);
        EXPECT_LT(std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue()), 120)
            << p.x() << "," << p.y();
    }
}

TEST(QtUi, WaitWindowAndHourglassNest)
{
    // Unlike the program's wait info, showWait nests: two shows need two hides before the window
    // is destroyed, and an extra hide leaves the depth at 0.
    QtUiService ui;
    ui.showWait(QStringLiteral("eins"));
    ui.showWait(QStringLiteral("zwei"));
    ASSERT_NE(ui.waitWindow(), nullptr);
    EXPECT_TRUE(ui.waitWindow()->isVisible());
    ui.hideWait();
    EXPECT_NE(ui.waitWindow(), nullptr);
    ui.hideWait();
    EXPECT_EQ(ui.waitWindow(), nullptr);
    ui.hideWait(); // unbalanced: harmless
    EXPECT_EQ(ui.waitDepth(), 0);

    // setBusy nests too: the wait cursor stays until the second false, and a third false keeps
    // busyDepth at 0.
    ui.setBusy(true);
    ui.setBusy(true);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    ui.setBusy(false);
    EXPECT_NE(QApplication::overrideCursor(), nullptr);
    ui.setBusy(false);
    ui.setBusy(false);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(ui.busyDepth(), 0);
}

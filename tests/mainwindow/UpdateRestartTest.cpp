// "Neu starten" after an installed update ends the running program, from the help menu (the message loop runs)
// and from the start-up offer (before it runs), and only then starts the new one; the old one never runs on.
#include "ModalHelper.h"
#include "core/KVProg.h"
#include "core/ProgramRestart.h"
#include "exchange/TWebUpdateWizard.h"
#include "exchange/fUpdates.h"
#include "mainwindow/fmain.h"
#include "platform/settings/RegistryStore.h"
#include "platform/ui/RecordingUi.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <private/qobject_p.h>
#include <private/qthread_p.h>

#include <gtest/gtest.h>

using namespace kv;

namespace {

class UpdateRestart : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ProgramRestart::setStarter([this](const QString &program, const QStringList &arguments) {
            started = QStringList{program} + arguments;
            return true;
        });
        // The next updates dialog runs a wizard that installed an update and was told "Neu starten".
        kvtest::onNextModal<TfrmUpdates>([](TfrmUpdates *d) {
            d->setWizardHook([](TWebUpdateWizard &) {
                ProgramRestart::request(QStringLiteral("/opt/kvx/kvx-zensoria"), {QStringLiteral("UPDATE")});
            });
            d->btProgrammUpdateClick();
        });
    }
    void TearDown() override
    {
        ProgramRestart::cancel();
        ProgramRestart::setStarter({});
        // The program's end asks the application to quit; outside its own message loop (as in this test) the
        // toolkit keeps that request, and every later event loop of the test program, a modal dialog's
        // included, would end at once.
        QObjectPrivate::get(QCoreApplication::instance())->threadData.loadRelaxed()->quitNow = false;
    }

    RecordingUi ui;
    QStringList started;
    const QStringList expected{QStringLiteral("/opt/kvx/kvx-zensoria"), QStringLiteral("UPDATE")};
};

} // namespace

TEST_F(UpdateRestart, TheHelpMenuCommandEndsTheRunningProgram)
{
    TfrmMain w(TfrmMain::NoStartUp);
    w.show();
    QEventLoop loop;
    bool ended = false;
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, &loop, [&] { loop.exit(1); });
    guard.start(10000);
    QTimer::singleShot(0, &w, [&] { w.extraCommands().mnuUpdatesClick(); });
    ended = loop.exec() == 0; // only the program's end leaves the loop with 0
    guard.stop();
    EXPECT_TRUE(ended);
    EXPECT_TRUE(w.isHidden());
    EXPECT_TRUE(w.endedForRestart());
    EXPECT_EQ(started, expected);
    EXPECT_FALSE(ProgramRestart::requested());
}

TEST_F(UpdateRestart, TheStartUpOfferEndsTheProgramBeforeItsWindowShows)
{
    {
        RegistryStore settings(Prog().RegKey);
        settings.writeString(QStringLiteral("Programm"), QStringLiteral("DatumLUCHK"), QString());
        settings.writeString(QStringLiteral("Programm"), QStringLiteral("Updateserver"),
                             QStringLiteral("http://127.0.0.1:9"));
    }
    Prog().LastFile.clear();
    ui.answer(100); // "Ja, Updates suchen"
    TfrmMain w(TfrmMain::NoStartUp);
    w.FormCreate({});
    EXPECT_TRUE(ui.wasAsked(QStringLiteral("Möchten Sie prüfen, ob Programmupdates verfügbar sind?")));
    EXPECT_TRUE(w.endedForRestart());
    EXPECT_EQ(started, expected);
}

// A teacher who cancels the save question keeps working; the update waits for the next start.
TEST_F(UpdateRestart, ACancelledSaveQuestionKeepsTheProgramAndStartsNothing)
{
    TfrmMain w(TfrmMain::NoStartUp);
    w.show();
    w.document().setModified();
    ui.answer(ResultCancel);
    w.extraCommands().mnuUpdatesClick();
    EXPECT_FALSE(w.isHidden());
    EXPECT_FALSE(w.endedForRestart());
    EXPECT_TRUE(started.isEmpty());
    EXPECT_FALSE(ProgramRestart::requested());
    EXPECT_TRUE(ui.wasAsked(QStringLiteral("Die neue Version wird beim nächsten Programmstart verwendet.")));
}

#include "textmodules/ui/TfrmTBSelect.h"

#include "base/UiService.h"
#include "textmodules/TKVTextbausteine.h"
#include "textmodules/TextModuleMessages.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTableWidget>

namespace kv {

TfrmTBSelect::TfrmTBSelect(QWidget *parent) : TextModulePicker(parent)
{
    setObjectName(QStringLiteral("TfrmTBSelect"));
    eTBWertung = new QSpinBox(this);
    eTBWertung->setObjectName(QStringLiteral("eTBWertung"));
    eTBWertung->setRange(0, 9);
    eTBWertung->setToolTip(QStringLiteral("Filter: Wertungsstufe (0 = alle)"));
    eTBWertung->installEventFilter(this);
    m_top->addWidget(eTBWertung);
    connect(eTBWertung, &QSpinBox::valueChanged, this, [this] { ratingChanged(); });
    connect(btOK, &QPushButton::clicked, this, [this] {
        SelectedKuerzel = chosenKuerzel();
        accept();
    });
    connect(btCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(btHelp, &QPushButton::clicked, this, &TfrmTBSelect::btHelpClick);
}

int TfrmTBSelect::shownRating() const
{
    return eTBWertung->value();
}

void TfrmTBSelect::showRating(int rating)
{
    const QSignalBlocker block(eTBWertung);
    eTBWertung->setValue(qBound(0, rating, 9));
}

void TfrmTBSelect::rowChosen()
{
    if (sgTB->currentRow() < 0)
        return;
    setTicked(sgTB->currentRow(), true);
    accept();
}

void TfrmTBSelect::done(int result)
{
    rememberBounds();
    TextModulePicker::done(result);
}

bool TfrmTBSelect::Execute()
{
    TKVTextbausteine &tb = Textbausteine();
    TextModuleMessages::show(tb.LoadFromFile());
    tb.SortBausteine();
    FillGrid();
    placeWindow();
    SelectedKuerzel.clear();
    if (exec() != QDialog::Accepted)
        return false;
    if (SelectedKuerzel.isEmpty()) // closed by a double click or Enter, which tick their row
        SelectedKuerzel = GetSelectedKuerzel();
    return !SelectedKuerzel.isEmpty();
}

QString TfrmTBSelect::SelectBausteine(QWidget *parent, bool replaceVariables)
{
    TfrmTBSelect dlg(parent);
    if (!dlg.Execute())
        return QString();
    const TKVTextbausteine &tb = Textbausteine();
    return replaceVariables ? tb.InsertBausteine(dlg.SelectedKuerzel) : tb.ExpandKuerzel(dlg.SelectedKuerzel);
}

void TfrmTBSelect::btHelpClick()
{
    kv::TaskDialog notice;
    notice.icon = kv::DialogIcon::Information;
    notice.instruction = QStringLiteral("Textbausteine aus Liste auswählen");
    notice.content = QStringLiteral(
        "<b>Einzelbaustein einfügen:</b><br><br>Auswahl durch Doppelklick auf den gewünschten "
        "Textbaustein<br><br><b>Mehrere Bausteine gleichzeitig einfügen:</b><br><br>Gewünschte Textbausteine in der "
        "Spalte <B>M</B> ankreuzen und auf den Schalter <i>Übernehmen</i> klicken<br><br><br>Über die Auswahlfelder "
        "<i>Fachbereich</i> und <i>Wertungsstufe</i> lässt sich die Liste auf bestimmte Bausteingruppen "
        "einschränken.<br><br>(Das Textbausteinfenster lässt sich mit der Maus vergrößern und verschieben)");
    notice.standardButtons = kv::ButtonOk;
    kv::ui().taskDialog(notice);
}

} // namespace kv

#include "textmodules/ui/TfrmTBSelectWPT.h"

#include "base/UiService.h"
#include "textmodules/TKVTextbausteine.h"
#include "textmodules/TextModuleMessages.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QHBoxLayout>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QToolButton>

namespace kv {

namespace {

// The red pin of the "stay open" button.
QIcon pinIcon()
{
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::darkGray, 1.5));
    p.drawLine(QPointF(8, 8), QPointF(8, 15));
    p.setPen(QPen(QColor(0x90, 0, 0), 1));
    p.setBrush(QColor(0xE0, 0x10, 0x10));
    p.drawEllipse(QPointF(8, 5.5), 4.5, 4.5);
    return QIcon(pm);
}

} // namespace

TfrmTBSelectWPT::TfrmTBSelectWPT(QWidget *parent) : TextModulePicker(parent)
{
    setObjectName(QStringLiteral("TfrmTBSelectWPT"));
    setModal(false);
    // A tool window of the editor stays above the program's windows; above every window of the desktop it would
    // also cover, maximised as it opens, the module dialog the editor opens while it is shown.
    setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    m_fitWidths = true;
    cbTBWertung = new QComboBox(this);
    cbTBWertung->setObjectName(QStringLiteral("cbTBWertung"));
    for (int i = 0; i <= 9; ++i)
        cbTBWertung->addItem(QString::number(i));
    cbTBWertung->setToolTip(QStringLiteral("Filter: Wertungsstufe (0 = alle)"));
    cbTBWertung->installEventFilter(this);
    m_top->addWidget(cbTBWertung);
    btCloseAfterInsert = new QToolButton(this);
    btCloseAfterInsert->setObjectName(QStringLiteral("btCloseAfterInsert"));
    btCloseAfterInsert->setCheckable(true);
    btCloseAfterInsert->setIcon(pinIcon());
    btCloseAfterInsert->setToolTip(QStringLiteral("Liste nach dem Einfügen geöffnet lassen"));
    m_bottom->insertWidget(1, btCloseAfterInsert);
    btCancel->setText(QStringLiteral("Schließen"));

    connect(cbTBWertung, &QComboBox::activated, this, [this] { ratingChanged(); });
    connect(btOK, &QPushButton::clicked, this, &TfrmTBSelectWPT::btOKClick);
    connect(btCancel, &QPushButton::clicked, this, &QWidget::close);
    connect(btHelp, &QPushButton::clicked, this, &TfrmTBSelectWPT::btHelpClick);

    TKVTextbausteine &tb = Textbausteine();
    TextModuleMessages::show(tb.LoadFromFile());
    tb.SortBausteine();
    FillGrid();
}

void TfrmTBSelectWPT::showPicker()
{
    if (!m_placed) {
        placeWindow();
        m_placed = true;
    }
    show();
    raise();
    activateWindow();
}

int TfrmTBSelectWPT::shownRating() const
{
    return cbTBWertung->currentIndex();
}

void TfrmTBSelectWPT::showRating(int rating)
{
    const QSignalBlocker block(cbTBWertung);
    cbTBWertung->setCurrentIndex(qBound(0, rating, 9));
}

void TfrmTBSelectWPT::rowChosen()
{
    if (sgTB->currentRow() < 0)
        return;
    setTicked(sgTB->currentRow(), true);
    btOKClick();
}

void TfrmTBSelectWPT::btOKClick()
{
    SelectedKuerzel = chosenKuerzel();
    if (SelectedKuerzel.isEmpty())
        return;
    const QString text = Textbausteine().InsertBausteine(SelectedKuerzel);
    untickAll();
    Q_EMIT modulesChosen(SelectedKuerzel, text);
    if (!btCloseAfterInsert->isChecked())
        close();
}

void TfrmTBSelectWPT::done(int result)
{
    rememberBounds();
    hide();
    setResult(result);
}

void TfrmTBSelectWPT::closeEvent(QCloseEvent *event)
{
    rememberBounds();
    hide();
    event->ignore();
}

void TfrmTBSelectWPT::btHelpClick()
{
    kv::TaskDialog notice;
    notice.icon = kv::DialogIcon::Information;
    notice.instruction = QStringLiteral("Textbausteine aus Liste auswählen");
    notice.content = QStringLiteral(
        "<b>Einzelbaustein einfügen:</b><br>Auswahl durch Doppelklick auf den gewünschten "
        "Textbaustein<br><BR><b>Mehrere "
        "Bausteine gleichzeitig einfügen:</b><br>Gewünschte Textbausteine in der Spalte <B>M</B> ankreuzen und auf den "
        "Schalter <i>Übernehmen</i> klicken<br><br><br>Über die Auswahlfelder <i>Fachbereich</i> und "
        "<i>Wertungsstufe</i> lässt sich die Liste auf bestimmte Bausteingruppen einschränken.<br><br>Nach Eindrücken "
        "des roten Nadelsymbols bleibt die Liste nach Auswahl eines Bausteins geöffnet.<BR><BR>Das Fenster lässt sich "
        "mit der Maus vergrößern und verschieben. Bei breiten Bildschirmen, können Sie Textfenster und "
        "Textbausteinliste nebeneinander anordnen.<BR><BR>Textbausteine lassen sich auch durch Eingabe des "
        "Kürzels+Taste # direkt über die Tastatur in den Text einfügen (s. Anleitung)");
    notice.standardButtons = kv::ButtonOk;
    kv::ui().taskDialog(notice);
}

} // namespace kv

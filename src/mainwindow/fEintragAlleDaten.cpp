#include "mainwindow/fEintragAlleDaten.h"

#include "base/UiService.h"
#include "mainwindow/SmallDialogs.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace kv {

TfrmEintragAlleDaten::TfrmEintragAlleDaten(QWidget *parent) : QDialog(parent)
{
    kv::setupSmallDialog(this, QStringLiteral(" Eintrag für alle Schüler"));
    auto *layout = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Bei allen Zeugnissen in diesem Feld den folgenden Inhalt eintragen:")),
                   1);
    btHelp = new QToolButton(this);
    btHelp->setText(QStringLiteral("?"));
    btHelp->setAutoRaise(true);
    btHelp->setToolTip(QStringLiteral("Hilfe"));
    top->addWidget(btHelp);
    layout->addLayout(top);
    lbFach = new QLabel(this);
    QFont bold = lbFach->font();
    bold.setBold(true);
    lbFach->setFont(bold);
    layout->addWidget(lbFach);
    eDaten = new QLineEdit(this);
    eDaten->setMinimumWidth(360);
    layout->addWidget(eDaten);
    btnOK = new QPushButton(QStringLiteral("Ausführen"), this);
    btnCancel = new QPushButton(QStringLiteral("Abbrechen"), this);
    layout->addLayout(kv::dialogButtonRow(this, btnOK, btnCancel));
    connect(btHelp, &QToolButton::clicked, this, &TfrmEintragAlleDaten::btHelpClick);
}

void TfrmEintragAlleDaten::btHelpClick()
{
    kv::TaskDialog d;
    d.title = kv::ui().productName();
    d.icon = kv::DialogIcon::Information;
    d.instruction = QStringLiteral("Eintrag für alle Schüler");
    d.content = QStringLiteral(
        "Mit dieser Funktion können Sie sehr schnell Daten bei allen Schülern gleichzeitig in Zensuren- oder "
        "Datenfelder eintragen z.B. Eintragungen wie TE (=teilgenommen) oder NE (=nicht erteilt), die oft für die "
        "ganze Klasse gelten.<br><br><B>Achtung:<br>Nach dem Ausfüllen sind evtl. vorhandene frühere Eintrage bei "
        "allen Schülern gelöscht und durch den neuen Wert ersetzt.</B>");
    d.standardButtons = kv::ButtonOk;
    kv::ui().taskDialog(d);
}

void TfrmEintragAlleDaten::done(int result)
{
    if (result != QDialog::Rejected) {
        QString caption;
        QString text;
        const QString entry = kv::trimControl(eDaten->text());
        if (m_check && !entry.isEmpty() && !m_check(entry, caption, text)) {
            kv::ui().messageBox(text, caption, kv::ButtonOk, kv::DialogIcon::Warning);
            eDaten->setFocus();
            eDaten->selectAll();
            return;
        }
        result = kv::confirmFillAll(
                     QStringLiteral("Möchten Sie den Inhalt wirklich in alle Zeugnisse eintragen?"),
                     QStringLiteral("Der eingetragene Inhalt wird bei allen Schülern in die Zeugnisse eingetragen."
                                    "<br><br><b>Achtung:<br>Dieser Vorgang kann nicht rückgängig gemacht werden. "
                                    "Bereits vorhandene Einträge werden dadurch gelöscht.</b>"))
                     ? QDialog::Accepted
                     : QDialog::Rejected;
    }
    QDialog::done(result);
}

QString TfrmEintragAlleDaten::Execute()
{
    eDaten->setFocus();
    if (exec() != QDialog::Accepted)
        return QString();
    return kv::trimControl(eDaten->text());
}

} // namespace kv

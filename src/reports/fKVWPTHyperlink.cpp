#include "reports/fKVWPTHyperlink.h"
#include "base/UiService.h"
#include "platform/ui/DialogButtons.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <utility>

namespace kv {

TfrmKVWPTHyperlink::TfrmKVWPTHyperlink(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmKVWPTHyperlink"));
    setWindowTitle(QStringLiteral("Link einfügen"));
    auto *grid = new QGridLayout(this);
    lbText = new QLabel(QStringLiteral("Text"));
    lbLink = new QLabel(QStringLiteral("Link"));
    edLinkText = new QLineEdit;
    edLinkURL = new QLineEdit;
    edLinkText->setMinimumWidth(320);
    const QString crlf = QStringLiteral("\r\n");
    edLinkURL->setToolTip(QStringLiteral("In den Text wird zunächst der \"Standardtext\" eingefügt.") + crlf +
                          QStringLiteral("Die Auswahlmöglichkeiten lassen sich dann durch Anklicken des "
                                         "Standardtextes auswählen.") +
                          crlf + crlf +
                          QStringLiteral("(einzelne Auswahlmöglichkeiten, die Leerzeichen enthalten, bitte durch "
                                         "Anführungszeichen begrenzen)") +
                          crlf + crlf + QStringLiteral("Beispiel:") + crlf + crlf +
                          QStringLiteral("Standardtext:   Guten Tag") + crlf +
                          QStringLiteral("Auswahlmöglichkeiten:   Hallo,Tach,\"Moin Moin\",\"Guten Abend\""));
    lbText->setBuddy(edLinkText);
    lbLink->setBuddy(edLinkURL);
    grid->addWidget(lbText, 0, 0);
    grid->addWidget(edLinkText, 1, 0);
    grid->addWidget(lbLink, 2, 0);
    grid->addWidget(edLinkURL, 3, 0);
    auto *buttons = kv::okCancelButtons(this, QStringLiteral("&OK"));
    grid->addWidget(buttons, 4, 0);
    grid->setSizeConstraint(QLayout::SetFixedSize);
}

void TfrmKVWPTHyperlink::accept()
{
    for (const auto &[label, edit] : {std::pair{lbText, edLinkText}, std::pair{lbLink, edLinkURL}}) {
        if (!edit->text().trimmed().isEmpty())
            continue;
        QString name = label->text();
        name.remove(QLatin1Char('&'));
        ui().messageBox(QStringLiteral("Bitte füllen Sie das Feld „%1“ aus.").arg(name));
        edit->setFocus();
        return;
    }
    QDialog::accept();
}

bool TfrmKVWPTHyperlink::Execute()
{
    edLinkText->setFocus();
    const bool ok = exec() == QDialog::Accepted;
    LinkText = edLinkText->text();
    LinkURL = edLinkURL->text();
    if (LinkText.isEmpty() || LinkURL.isEmpty()) {
        setResult(QDialog::Rejected);
        return false;
    }
    return ok;
}

} // namespace kv

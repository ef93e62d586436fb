#include "mainwindow/fEintragAlleText.h"

#include "base/KVCodec.h"
#include "base/UiService.h"
#include "mainwindow/SmallDialogs.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace kv {

TfrmEintragAlleText::TfrmEintragAlleText(QWidget *parent) : QDialog(parent)
{
    kv::setupSmallDialog(this, QStringLiteral(" Eintrag für alle Schüler"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Bei allen Zeugnissen in diesem Feld den folgenden Text eintragen:")));
    lbFach = new QLabel(this);
    QFont bold = lbFach->font();
    bold.setBold(true);
    lbFach->setFont(bold);
    auto *row = new QHBoxLayout;
    row->addWidget(lbFach, 1);
    btTextbau = new QToolButton(this);
    btTextbau->setText(QStringLiteral("Textbausteine..."));
    btTextbau->setAutoRaise(true);
    btTextbau->setToolTip(QStringLiteral("Textbausteine einfügen"));
    btTextbau->setEnabled(false);
    row->addWidget(btTextbau);
    layout->addLayout(row);
    eMemo = new QPlainTextEdit(this);
    eMemo->setMinimumSize(440, 140);
    eMemo->setTabChangesFocus(true); // Tab goes on to the next control; no tab character lands in the reports
    layout->addWidget(eMemo);
    cbTextAdd = new QCheckBox(QStringLiteral(" an vorhandenen Text anfügen"), this);
    layout->addWidget(cbTextAdd);
    btnOK = new QPushButton(QStringLiteral("Ausführen"), this);
    btnCancel = new QPushButton(QStringLiteral("Abbrechen"), this);
    btnOK->setEnabled(false);
    layout->addLayout(kv::dialogButtonRow(this, btnOK, btnCancel));
    connect(eMemo, &QPlainTextEdit::textChanged, this, [this] { btnOK->setEnabled(!eMemo->toPlainText().isEmpty()); });
    connect(btTextbau, &QToolButton::clicked, this, &TfrmEintragAlleText::btTextbauClick);
}

void TfrmEintragAlleText::setModulePicker(const std::function<bool(QString &text)> &picker)
{
    m_picker = picker;
    btTextbau->setEnabled(bool(m_picker));
}

void TfrmEintragAlleText::btTextbauClick()
{
    if (!m_picker)
        return;
    QString text;
    if (!m_picker(text))
        return;
    eMemo->insertPlainText(text);
    eMemo->setFocus();
}

void TfrmEintragAlleText::done(int result)
{
    if (result != QDialog::Rejected && !eMemo->toPlainText().isEmpty()) {
        result =
            kv::confirmFillAll(
                QStringLiteral("Möchten Sie den Text wirklich in alle Zeugnisse eintragen?"),
                QStringLiteral("Der eingetragene Text wird bei allen Schülern in die Zeugnisse eingetragen.<br><br>"
                               "<b>Achtung:<br>Dieser Vorgang kann nicht rückgängig gemacht werden. Bereits "
                               "vorhandene Einträge können dadurch gelöscht werden.</b>"))
                ? QDialog::Accepted
                : QDialog::Rejected;
    }
    QDialog::done(result);
}

QString TfrmEintragAlleText::Execute()
{
    eMemo->setFocus();
    if (exec() != QDialog::Accepted)
        return QString();
    // The text as typed or picked: toPlainText() would turn the no-break spaces of module texts into blanks.
    QString text = eMemo->document()->toRawText();
    text.replace(QChar::ParagraphSeparator, QLatin1Char('\n')).replace(QChar::LineSeparator, QLatin1Char('\n'));
    // Text pasted from a word processor brings its manual line breaks (vertical tab, form feed) and other control
    // characters, which would print as boxes in every report.
    text = kv::wordProcessorLineBreaks(text);
    text = kv::trimControl(text);
    text.remove(QLatin1Char('\r'));
    return text;
}

} // namespace kv

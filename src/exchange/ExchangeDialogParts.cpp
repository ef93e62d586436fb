#include "exchange/ExchangeDialogParts.h"

#include <QCheckBox>
#include <QLabel>
#include <QVBoxLayout>

namespace kv::ExchangeDialogParts {

ExchangeOptions OptionBoxes::options() const
{
    ExchangeOptions o;
    o.addPupils = schuelerAdd->isChecked();
    o.addFields = feldAdd->isChecked();
    o.appendTexts = textfeldAdd->isChecked();
    o.skipEmpty = leerFelderSkip->isChecked();
    return o;
}

OptionBoxes createOptions(QWidget *parent, bool checked, bool breakLines)
{
    const QString brk = breakLines ? QStringLiteral("\r\n") : QString();
    auto box = [&](const char *name, const QString &text, const QString &hint) {
        auto *b = new QCheckBox(text, parent);
        b->setObjectName(QLatin1String(name));
        b->setToolTip(hint);
        b->setChecked(checked);
        return b;
    };
    OptionBoxes o;
    o.schuelerAdd = box("cbSchuelerAdd", QStringLiteral(" Nicht vorhandene Schüler ergänzen"),
                        QStringLiteral("In der ausgewählten Notendatei enthaltene Schüler, die in der eigenen "
                                       "Notendatei noch nicht vorhanden sind, werden ergänzt."));
    o.feldAdd = box("cbFeldAdd", QStringLiteral(" Nicht vorhandene Fächer ergänzen"),
                    QStringLiteral("Angekreuzte Fächer, die in der eigenen Notendatei noch nicht vorhanden sind, "
                                   "werden zusätzlich eingefügt."));
    o.textfeldAdd = box("cbTextfeldAdd", QStringLiteral(" Bei Textfeldern Text anfügen"),
                        QStringLiteral("Wenn diese Option angekreuzt ist, wird beim Einlesen von Textfeldern") +
                            (breakLines ? brk : QStringLiteral(" ")) +
                            QStringLiteral("der eingelesene Text an den vorhandenen Text angefügt, ") + brk +
                            QStringLiteral("anderenfalls wird der vorhanden Text komplett durch den eingelesenen "
                                           "ersetzt."));
    o.leerFelderSkip = box("cbLeerFelderSkip", QStringLiteral(" Leerfelder überspringen"),
                           QStringLiteral("Fächer bei denen in der ausgewählten Notendatei keine Zensur oder Text "
                                          "eingetragen ist, werden beim Einlesen übersprungen,") +
                               (breakLines ? brk : QStringLiteral(" ")) +
                               QStringLiteral("so dass der urspüngliche Eintrag in der eigenen Notendatei erhalten "
                                              "bleibt."));
    return o;
}

SidePanel createSidePanel(QWidget *parent, const QString &explanation, bool checked, bool breakLines)
{
    SidePanel panel;
    panel.layout = new QVBoxLayout;
    auto *text = new QLabel(explanation, parent);
    text->setWordWrap(true);
    text->setFixedWidth(300);
    text->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    // A wrapped label gives way when the summary below needs more lines; its lines stay whole.
    text->setMinimumHeight(text->heightForWidth(text->width()));
    panel.layout->addWidget(text);
    panel.layout->addSpacing(12);
    panel.boxes = createOptions(parent, checked, breakLines);
    for (QCheckBox *b :
         {panel.boxes.schuelerAdd, panel.boxes.feldAdd, panel.boxes.textfeldAdd, panel.boxes.leerFelderSkip})
        panel.layout->addWidget(b);
    panel.layout->addStretch();
    panel.result = new QLabel(parent);
    panel.result->setObjectName(QStringLiteral("lbErgebnis"));
    panel.result->setWordWrap(true);
    panel.result->setFixedWidth(300);
    panel.layout->addWidget(panel.result);
    return panel;
}

QString summaryText(const ExchangeSummary &s)
{
    QString text = QString::number(s.matched + s.added) + QStringLiteral(" Schüler eingelesen");
    if (s.added > 0)
        text += QStringLiteral(", ") + QString::number(s.added) + QStringLiteral(" Schüler ergänzt");
    if (s.columnsAdded > 0)
        text += QStringLiteral(", ") + QString::number(s.columnsAdded) +
                (s.columnsAdded == 1 ? QStringLiteral(" Fach ergänzt") : QStringLiteral(" Fächer ergänzt"));
    if (s.skipped > 0)
        text += QStringLiteral(", ") + QString::number(s.skipped) + QStringLiteral(" Schüler nicht gefunden");
    return text + QLatin1Char('.');
}

void showSummary(QLabel *result, const ExchangeSummary &summary)
{
    result->setText(summaryText(summary));
    result->setMinimumHeight(result->heightForWidth(result->width()));
}

} // namespace kv::ExchangeDialogParts

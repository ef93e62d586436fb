#include "reports/fKVWPTTabelleneigenschaften.h"
#include "platform/ui/DialogButtons.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>

namespace kv {

namespace {

QDoubleSpinBox *centimetres(const QString &hint)
{
    auto *s = new QDoubleSpinBox;
    s->setLocale(QLocale(QLocale::German, QLocale::Germany));
    s->setDecimals(2);
    s->setSingleStep(0.1);
    s->setRange(0, 100);
    s->setToolTip(hint);
    return s;
}

QComboBox *choices(const QStringList &items)
{
    auto *c = new QComboBox;
    c->addItems(items);
    return c;
}

} // namespace

TfrmKVWPTTabelleneigenschaften::TfrmKVWPTTabelleneigenschaften(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmKVWPTTabelleneigenschaften"));
    setWindowTitle(QStringLiteral("Tabelleneigenschaften"));
    auto *layout = new QVBoxLayout(this);

    auto *table = new QGroupBox(QStringLiteral("Tabelle "));
    auto *tf = new QFormLayout(table);
    eTableWidth = centimetres(QStringLiteral("Breite der gesamten Tabelle"));
    cbTableBoxAlign = choices({QStringLiteral("links"), QStringLiteral("zentriert"), QStringLiteral("rechts")});
    tf->addRow(QStringLiteral("Breite der Tabelle (cm)"), eTableWidth);
    tf->addRow(QStringLiteral("Position der Tabelle auf Seite"), cbTableBoxAlign);
    layout->addWidget(table);

    auto *columns = new QGroupBox(QStringLiteral("Spalten "));
    auto *cf = new QFormLayout(columns);
    eCellWidth = centimetres(QStringLiteral("Breite der markierten Spalte(n)"));
    cbVertAlign = choices({QStringLiteral("oben"), QStringLiteral("zentriert"), QStringLiteral("unten")});
    cbVertAlign->setToolTip(QStringLiteral("vertikalte Textausrichtung in den markierten Spalten"));
    cf->addRow(QStringLiteral("Spaltenbreite (cm)"), eCellWidth);
    cf->addRow(QStringLiteral("Vertikale Ausrichtung"), cbVertAlign);
    layout->addWidget(columns);

    auto *rows = new QGroupBox(QStringLiteral("Zeilen "));
    auto *rf = new QFormLayout(rows);
    eRowHeight = centimetres(QStringLiteral("Zeilenhöhe der markierten Zeile(n)"));
    cbRowheightFormat = choices({QStringLiteral("mindestens"), QStringLiteral("genau")});
    rf->addRow(QStringLiteral("Zeilenhöhe (cm)"), eRowHeight);
    rf->addRow(QString(), cbRowheightFormat);
    layout->addWidget(rows);

    auto *buttons = kv::okCancelButtons(this, QStringLiteral("&OK"));
    layout->addWidget(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void TfrmKVWPTTabelleneigenschaften::setValues(const TableProperties &v)
{
    m_values = v;
    eTableWidth->setValue(v.tableWidthCm);
    cbTableBoxAlign->setCurrentIndex(qBound(0, v.tableAlign, 2));
    eCellWidth->setValue(v.cellWidthCm);
    cbVertAlign->setCurrentIndex(qBound(0, v.vertAlign, 2));
    eRowHeight->setValue(v.rowHeightCm);
    cbRowheightFormat->setCurrentIndex(qBound(0, v.rowHeightFormat, 1));
    eTableWidth->setEnabled(v.hasTable);
    eRowHeight->setEnabled(v.hasRow);
    eCellWidth->setEnabled(v.hasCell);
}

TableProperties TfrmKVWPTTabelleneigenschaften::values() const
{
    TableProperties v = m_values;
    v.tableWidthCm = eTableWidth->value();
    v.tableAlign = cbTableBoxAlign->currentIndex();
    v.cellWidthCm = eCellWidth->value();
    v.vertAlign = cbVertAlign->currentIndex();
    v.rowHeightCm = eRowHeight->value();
    v.rowHeightFormat = cbRowheightFormat->currentIndex();
    return v;
}

bool TfrmKVWPTTabelleneigenschaften::Execute()
{
    return exec() == QDialog::Accepted;
}

} // namespace kv

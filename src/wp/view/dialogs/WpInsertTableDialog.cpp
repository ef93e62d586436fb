/*
 * Builds the table-insertion dialog from two spin boxes for the column and row counts and a radio
 * pair that chooses between automatic and fixed width, and reads the controls back through plain
 * getters and setters. Width is passed in twips, with 0 meaning automatic. The fixed-width field
 * is enabled only while its radio button is checked.
 */
#include "wp/view/dialogs/WpInsertTableDialog.h"

#include "platform/ui/DialogButtons.h"
#include "wp/view/dialogs/WpDialogSupport.h"
#include "wp/view/dialogs/WpLengthSpin.h"

#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace kv::wp {

using dialogs::WpLengthSpin;

WpInsertTableDialog::WpInsertTableDialog(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Tabelle einfügen"));
    auto *layout = new QVBoxLayout(this);

    auto *size = new QGroupBox(QStringLiteral("Tabellengröße"), this);
    auto *form = new QFormLayout(size);
    m_columns = new QSpinBox(size);
    // QSpinBox clamps setValue to its range, so setColumns and setRows outside 1..MaxColumns or
    // 1..MaxRows end at the nearest bound.
    m_columns->setRange(1, MaxColumns);
    m_columns->setValue(2);
    m_rows = new QSpinBox(size);
    m_rows->setRange(1, MaxRows);
    m_rows->setValue(2);
    form->addRow(QStringLiteral("&Spaltenanzahl:"), m_columns);
    form->addRow(QStringLiteral("&Zeilenanzahl:"), m_rows);
    layout->addWidget(size);

    auto *width = new QGroupBox(QStringLiteral("Tabellenbreite"), this);
    auto *widthLayout = new QVBoxLayout(width);
    m_automatic = new QRadioButton(QStringLiteral("&automatisch (Breite des Textbereichs)"), width);
    m_fixed = new QRadioButton(QStringLiteral("&fest:"), width);
    // No undecided state here, so twips() of this field always yields a number; it starts at 16
    // cm.
    m_width = new WpLengthSpin(WpLengthSpin::Centimetres, 0.5, 55, false, width);
    m_width->setTwips(dialogs::cmToTwips(16));
    auto *fixedRow = new QHBoxLayout;
    fixedRow->addWidget(m_fixed);
    fixedRow->addWidget(m_width);
    fixedRow->addStretch(1);
    widthLayout->addWidget(m_automatic);
    widthLayout->addLayout(fixedRow);
    auto *group = new QButtonGroup(this);
    group->addButton(m_automatic);
    group->addButton(m_fixed);
    m_automatic->setChecked(true);
    // Starts disabled because automatic is checked before the toggled connection exists; from then
    // on the connection ties the enabled state to m_fixed.
    m_width->setEnabled(false);
    connect(m_fixed, &QRadioButton::toggled, m_width, &QWidget::setEnabled);
    layout->addWidget(width);

    layout->addWidget(okCancelButtons(this));
}

int WpInsertTableDialog::columns() const
{
    return m_columns->value();
}

int WpInsertTableDialog::rows() const
{
    return m_rows->value();
}

int WpInsertTableDialog::widthTwips() const
{
    // Automatic gives 0 whatever the field holds, so a fixed width typed earlier survives
    // switching back and forth.
    return m_automatic->isChecked() ? 0 : m_width->twips().value_or(0);
}

void WpInsertTableDialog::setColumns(int columns)
{
    m_columns->setValue(columns);
}

void WpInsertTableDialog::setRows(int rows)
{
    m_rows->setValue(rows);
}

void WpInsertTableDialog::setWidthTwips(int twips)
{
    // Zero or a negative width selects automatic; unchecking m_fixed disables the field through
    // the toggled connection and leaves its old value.
    if (twips <= 0) {
        m_automatic->setChecked(true);
        return;
    }
    // Checking fixed first enables the field before the width is written.
    m_fixed->setChecked(true);
    m_width->setTwips(twips);
}

} // namespace kv::wp

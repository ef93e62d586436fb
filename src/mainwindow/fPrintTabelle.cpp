#include "mainwindow/fPrintTabelle.h"

#include "mainwindow/SmallDialogs.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace kv {

TfrmPrintTabelle::TfrmPrintTabelle(QWidget *parent) : QDialog(parent)
{
    kv::setupSmallDialog(this, QStringLiteral(" Zensurentabelle drucken"));
    auto *layout = new QVBoxLayout(this);
    auto *group = new QGroupBox(QStringLiteral(" Datenfelder auswählen "), this);
    auto *gl = new QVBoxLayout(group);
    auto box = [&](const QString &text, bool checked) {
        auto *b = new QCheckBox(text, group);
        b->setChecked(checked);
        gl->addWidget(b);
        return b;
    };
    eZPF = box(QStringLiteral(" Zensuren Pflichtfächer (PF)"), true);
    eZWPF = box(QStringLiteral(" Zensuren Wahlpflichtfächer (WPF)"), true);
    eZWF = box(QStringLiteral(" Zensuren Wahlfächer (WF)"), true);
    eFach = box(QStringLiteral(" Fachnamen"), true);
    eFehlzeiten = box(QStringLiteral(" Fehlzeiten"), true);
    eInfo = box(QStringLiteral(" Infofelder"), false);
    eGeburtsdatum = box(QStringLiteral(" Geburtsdatum"), false);
    layout->addWidget(group);

    auto *paper = new QHBoxLayout;
    paper->addWidget(new QLabel(QStringLiteral("Papierformat:"), this));
    ePortrait = new QRadioButton(QStringLiteral(" Hochformat"), this);
    eLandscape = new QRadioButton(QStringLiteral(" Querformat"), this);
    ePortrait->setChecked(true);
    paper->addWidget(ePortrait);
    paper->addWidget(eLandscape);
    paper->addStretch(1);
    layout->addLayout(paper);

    cbLeerformular = new QCheckBox(QStringLiteral(" Leerformular"), this);
    cbLeerformular->setEnabled(false);
    cbLeerformular->setVisible(false);
    layout->addWidget(cbLeerformular);

    btnOK = new QPushButton(QStringLiteral("Weiter"), this);
    btnCancel = new QPushButton(QStringLiteral("Abbrechen"), this);
    QHBoxLayout *buttons = kv::dialogButtonRow(this, btnOK, btnCancel);
    btnPreview = new QPushButton(QStringLiteral("Vorschau"), this);
    btnPreview->setToolTip(QStringLiteral("Die Seiten der Zensurentabelle vor dem Drucken ansehen"));
    buttons->insertWidget(1, btnPreview);
    // Tab goes through the buttons as they stand: "Vorschau" left of "Weiter" comes first.
    QWidget::setTabOrder(eLandscape, btnPreview);
    QWidget::setTabOrder(btnPreview, btnOK);
    QWidget::setTabOrder(btnOK, btnCancel);
    connect(btnPreview, &QPushButton::clicked, this, [this] {
        m_preview = true;
        accept();
    });
    layout->addLayout(buttons);
}

bool TfrmPrintTabelle::Execute()
{
    m_preview = false;
    return exec() == QDialog::Accepted;
}

kv::GradeTablePrintOptions TfrmPrintTabelle::options() const
{
    kv::GradeTablePrintOptions o;
    o.pflichtfaecher = eZPF->isChecked();
    o.wahlpflichtfaecher = eZWPF->isChecked();
    o.wahlfaecher = eZWF->isChecked();
    o.fachnamen = eFach->isChecked();
    o.fehlzeiten = eFehlzeiten->isChecked();
    o.infofelder = eInfo->isChecked();
    o.geburtsdatum = eGeburtsdatum->isChecked();
    o.landscape = eLandscape->isChecked();
    return o;
}

} // namespace kv

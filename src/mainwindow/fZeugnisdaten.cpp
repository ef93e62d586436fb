#include "mainwindow/fZeugnisdaten.h"

#include "base/UiService.h"
#include "core/GradeDocument.h"
#include "core/KVText.h"
#include "core/Kvdate.h"
#include "mainwindow/DataDialogFields.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

using namespace kv;

namespace {

const QString kStandardkopf = QStringLiteral("Standardkopf");
const QString kEigenerKopf = QStringLiteral("Eigener Zeugniskopf");

QLineEdit *lineEdit(const QString &name)
{
    auto *edit = new QLineEdit;
    edit->setObjectName(name);
    return edit;
}

QComboBox *comboBox(const QString &name, const QStringList &items, bool editable)
{
    auto *box = new QComboBox;
    box->setObjectName(name);
    box->setEditable(editable);
    // The entries of an editable list are offers: what is typed stays as typed ("Rektor" must not become
    // "Rektorin" by completion when the field is left).
    if (editable)
        box->setCompleter(nullptr);
    box->addItems(items);
    return box;
}

QCheckBox *checkBox(const QString &name, const QString &caption)
{
    auto *box = new QCheckBox(caption);
    box->setObjectName(name);
    return box;
}

QLabel *caption(const QString &text)
{
    auto *label = new QLabel(text);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}

// Start year of a school-year text "2009/2010"; -1 for anything else.
int startYear(const QString &schoolYear)
{
    static const QRegularExpression re(QStringLiteral("^(\\d{4})/(\\d{4})$"));
    const QRegularExpressionMatch m = re.match(schoolYear);
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

} // namespace

QStringList TfrmZeugnisdaten::schoolYearChoices(const QString &stored)
{
    QDate reference = today();
    int current = startYear(SchoolYearText(reference));
    if (current < 0)
        current = reference.year();
    QStringList years;
    for (int y = current - 10; y <= current + 2; ++y)
        years.append(QStringLiteral("%1/%2").arg(y).arg(y + 1));
    if (!stored.isEmpty() && !years.contains(stored)) {
        // A stored year outside the range is offered in its place in the ascending order.
        const int y = startYear(stored);
        if (y < 0 || y > current + 2)
            years.append(stored);
        else
            years.prepend(stored);
    }
    return years;
}

TfrmZeugnisdaten::TfrmZeugnisdaten(GradeDocument &doc, const QString &formsDir, const DataDialogHooks &hooks,
                                   QWidget *parent)
    : QDialog(parent), m_doc(doc), m_formsDir(formsDir), m_hooks(hooks)
{
    setObjectName(QStringLiteral("frmZeugnisdaten"));
    setWindowTitle(QStringLiteral(" Zeugnisdaten und Formularauswahl"));
    setWindowFlag(Qt::MSWindowsFixedSizeDialogHint, true);

    auto *root = new QVBoxLayout(this);
    root->addWidget(dialogfields::titleBand(QStringLiteral("Zeugnisdaten u. Formularauswahl")));

    auto *grid = new QGridLayout;
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    int row = 0;

    eHalbjahr =
        comboBox(QStringLiteral("eHalbjahr"), {QStringLiteral("1. Halbjahr"), QStringLiteral("2. Halbjahr")}, false);
    eSchuljahr = comboBox(QStringLiteral("eSchuljahr"), {}, false);
    eSchuljahr->setMaxVisibleItems(15);
    grid->addWidget(caption(QStringLiteral("Halbjahr")), row, 0);
    grid->addWidget(eHalbjahr, row, 1);
    grid->addWidget(eSchuljahr, row, 2, 1, 2);
    ++row;

    eLehrer = lineEdit(QStringLiteral("eLehrer"));
    eLehrer->setToolTip(QStringLiteral("Lehrername (Kürzel)"));
    grid->addWidget(caption(QStringLiteral("Lehrer")), row, 0);
    grid->addWidget(eLehrer, row, 1, 1, 3);
    ++row;

    eFormular = new QLabel;
    eFormular->setObjectName(QStringLiteral("eFormular"));
    QPalette red = eFormular->palette();
    red.setColor(QPalette::WindowText, QColor(0xc0, 0, 0));
    eFormular->setPalette(red);
    QFont bold = eFormular->font();
    bold.setBold(true);
    eFormular->setFont(bold);
    btFormular = new QPushButton(QStringLiteral(" Auswahl"));
    btFormular->setObjectName(QStringLiteral("btFormular"));
    btFormular->setToolTip(QStringLiteral("Zeugnisformular auswählen"));
    btFormular->setAutoDefault(false);
    grid->addWidget(caption(QStringLiteral("Zeugnisformular")), row, 0);
    grid->addWidget(eFormular, row, 1, 1, 2);
    grid->addWidget(btFormular, row, 3);
    ++row;

    eZeugniskopf = comboBox(QStringLiteral("eZeugniskopf"), {kStandardkopf, kEigenerKopf}, false);
    btEigenerKopf = new QPushButton(QStringLiteral("Bearbeiten"));
    btEigenerKopf->setObjectName(QStringLiteral("btEigenerKopf"));
    btEigenerKopf->setToolTip(QStringLiteral("Zeugniskopf bearbeiten"));
    btEigenerKopf->setAutoDefault(false);
    grid->addWidget(caption(QStringLiteral("Zeugniskopf")), row, 0);
    grid->addWidget(eZeugniskopf, row, 1, 1, 2);
    grid->addWidget(btEigenerKopf, row, 3);
    ++row;

    eAusstellungsort = lineEdit(QStringLiteral("eAusstellungsort"));
    grid->addWidget(caption(QStringLiteral("Ausstellungsort")), row, 0);
    grid->addWidget(eAusstellungsort, row, 1, 1, 3);
    ++row;

    eAusstellungsdatum = lineEdit(QStringLiteral("eAusstellungsdatum"));
    eKonferenzdatum = lineEdit(QStringLiteral("eKonferenzdatum"));
    eKonferenzdatum->setToolTip(QStringLiteral("Konferenzdatum"));
    grid->addWidget(caption(QStringLiteral("Ausstellungsdatum")), row, 0);
    grid->addWidget(eAusstellungsdatum, row, 1);
    grid->addWidget(caption(QStringLiteral("Konferenz")), row, 2);
    grid->addWidget(eKonferenzdatum, row, 3);
    ++row;

    eUnterschriftKL = comboBox(QStringLiteral("eUnterschriftKL"),
                               {QStringLiteral("Klassenlehrer oder Klassenlehrerin"), QStringLiteral("Klassenlehrerin"),
                                QStringLiteral("Klassenlehrer"), QStringLiteral("Klassenleiter"),
                                QStringLiteral("Klassenleiterin"), QStringLiteral("Klassenleitung")},
                               true);
    grid->addWidget(caption(QStringLiteral("Unterschrift KL")), row, 0);
    grid->addWidget(eUnterschriftKL, row, 1, 1, 3);
    ++row;

    eUnterschriftSL = comboBox(QStringLiteral("eUnterschriftSL"),
                               {QStringLiteral("Schulleiterin oder Schulleiter"), QStringLiteral("Schulleiterin"),
                                QStringLiteral("Schulleiter"), QStringLiteral("Schulleiter/in oder Vertretung"),
                                QStringLiteral("Rektorin"), QStringLiteral("Rektor"), QStringLiteral("Schulleitung")},
                               true);
    grid->addWidget(caption(QStringLiteral("Unterschrift SL")), row, 0);
    grid->addWidget(eUnterschriftSL, row, 1, 1, 3);
    ++row;

    eUnterrichtsbeginn = lineEdit(QStringLiteral("eUnterrichtsbeginn"));
    eElternsprechtag = lineEdit(QStringLiteral("eElternsprechtag"));
    grid->addWidget(caption(QStringLiteral("Unterrichtsbeginn")), row, 0);
    grid->addWidget(eUnterrichtsbeginn, row, 1);
    grid->addWidget(caption(QStringLiteral("Elternsprechtag")), row, 2);
    grid->addWidget(eElternsprechtag, row, 3);
    ++row;
    root->addLayout(grid);

    auto *switches = new QGroupBox;
    auto *switchLayout = new QVBoxLayout(switches);
    eEntwertungLeerfelder = checkBox(QStringLiteral("eEntwertungLeerfelder"), QStringLiteral(" Leerfelder entwerten"));
    eTextEndeZeichen = checkBox(QStringLiteral("eTextEndeZeichen"),
                                QStringLiteral(" Textende-Zeichen an letztes Wort anfügen. \u2022/\u2022"));
    eNotenAlsText =
        checkBox(QStringLiteral("eNotenAlsText"), QStringLiteral(" Noten als Text drucken (1=sehr gut, 2=gut...)"));
    eZwischenzeugnis = checkBox(QStringLiteral("eZwischenzeugnis"), QStringLiteral(" Zwischenzeugnis"));
    eZwischenzeugnis->setToolTip(
        QStringLiteral("Stempel mit dem Text \"Zwischenzeugnis\" auf das Zeugnisformular drucken"));
    eZeugniskopie = checkBox(QStringLiteral("eZeugniskopie"), QStringLiteral(" Zeugniskopie"));
    eZeugniskopie->setToolTip(QStringLiteral("Stempel mit dem Text \"Kopie\" auf das Zeugnisformular drucken"));
    switchLayout->addWidget(eEntwertungLeerfelder);
    switchLayout->addWidget(eTextEndeZeichen);
    switchLayout->addWidget(eNotenAlsText);
    auto *stamps = new QHBoxLayout;
    stamps->addWidget(eZwischenzeugnis);
    stamps->addWidget(eZeugniskopie);
    stamps->addStretch(1);
    switchLayout->addLayout(stamps);
    root->addWidget(switches);

    auto *bottom = new QHBoxLayout;
    bottom->addStretch(1);
    btnOK = new QPushButton(QStringLiteral("OK"));
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("Abbrechen"));
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setAutoDefault(false);
    bottom->addWidget(btnOK);
    bottom->addWidget(btnCancel);
    root->addLayout(bottom);

    // Connections to windows of other parts stay disabled until the main window supplies them.
    btFormular->setEnabled(bool(m_hooks.chooseForm));
    btEigenerKopf->setEnabled(bool(m_hooks.editHeader));

    connect(btnOK, &QPushButton::clicked, this, &TfrmZeugnisdaten::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(btFormular, &QPushButton::clicked, this, &TfrmZeugnisdaten::btFormularClick);
    connect(btEigenerKopf, &QPushButton::clicked, this, &TfrmZeugnisdaten::btEigenerKopfClick);
    connect(eZeugniskopf, &QComboBox::activated, this, &TfrmZeugnisdaten::eZeugniskopfChange);
    connect(eZwischenzeugnis, &QCheckBox::toggled, this, &TfrmZeugnisdaten::eZwischenzeugnisClick);
    connect(eZeugniskopie, &QCheckBox::toggled, this, &TfrmZeugnisdaten::eZeugniskopieClick);

    setFixedWidth(sizeHint().width() + 60);
}

QString TfrmZeugnisdaten::headerSnapshot() const
{
    // The values a grade file stores: a change to them is a change of the open file.
    return QStringList{
        m_doc.Schuljahr,       QString::number(m_doc.Halbjahr), m_doc.Lehrer,         m_doc.Zeugnisformular,
        m_doc.Ausstellungsort, m_doc.Ausstellungsdatum,         m_doc.Konferenzdatum, m_doc.UnterschriftKL,
        m_doc.UnterschriftSL,  m_doc.Unterrichtsbeginn,         m_doc.Elternsprechtag}
        .join(QChar(0x1f));
}

bool TfrmZeugnisdaten::Execute()
{
    const QString before = headerSnapshot();
    LoadData();
    const bool ok = exec() == QDialog::Accepted;
    if (ok) {
        SaveData();
        m_doc.setModified(true);
    } else if (headerSnapshot() != before) {
        // Values stored before the form chooser or the header editor ran stay stored.
        m_doc.setModified(true);
    }
    return ok;
}

void TfrmZeugnisdaten::LoadData()
{
    eSchuljahr->clear();
    QString shown = m_doc.Schuljahr;
    if (shown.isEmpty())
        shown = SchoolYearText(today());
    eSchuljahr->addItems(schoolYearChoices(shown));
    eSchuljahr->setCurrentIndex(eSchuljahr->findText(shown, Qt::MatchExactly | Qt::MatchCaseSensitive));

    eHalbjahr->setCurrentIndex(m_doc.Halbjahr == 1 ? 0 : 1);
    eLehrer->setText(m_doc.Lehrer);

    const QFileInfo form(m_doc.Zeugnisformular);
    eFormular->setText(!m_doc.Zeugnisformular.isEmpty() && form.isFile()
                           ? form.fileName()
                           : QStringLiteral("<-- Bitte Zeugnisformular auswählen"));

    eZeugniskopf->setCurrentIndex(m_doc.EigenerZeugniskopf ? 1 : 0);
    if (form.suffix().toLower() == QLatin1String("fr3")) {
        eZeugniskopf->setCurrentIndex(0);
        eZeugniskopf->setEnabled(false);
    } else {
        eZeugniskopf->setEnabled(true);
    }

    eEntwertungLeerfelder->setChecked(m_doc.EntwertungLeerfelder);
    eTextEndeZeichen->setChecked(m_doc.TextEndeZeichen);
    eNotenAlsText->setChecked(m_doc.NotenAlsTextDrucken);
    eZwischenzeugnis->setChecked(m_doc.Zwischenzeugnis);
    eZeugniskopie->setChecked(m_doc.Zeugniskopie);

    eAusstellungsdatum->setText(m_doc.Ausstellungsdatum);
    eKonferenzdatum->setText(m_doc.Konferenzdatum);
    eAusstellungsort->setText(m_doc.Ausstellungsort);
    eUnterschriftKL->setCurrentText(m_doc.UnterschriftKL);
    eUnterschriftSL->setCurrentText(m_doc.UnterschriftSL);
    eUnterrichtsbeginn->setText(m_doc.Unterrichtsbeginn);
    eElternsprechtag->setText(m_doc.Elternsprechtag);
    m_loadedDates = {eAusstellungsdatum->text(), eKonferenzdatum->text(), eUnterrichtsbeginn->text(),
                     eElternsprechtag->text()};
}

bool TfrmZeugnisdaten::datesAccepted()
{
    const struct
    {
        QLineEdit *edit;
        const char *label;
    } fields[] = {{eAusstellungsdatum, "Ausstellungsdatum"},
                  {eKonferenzdatum, "Konferenz"},
                  {eUnterrichtsbeginn, "Unterrichtsbeginn"},
                  {eElternsprechtag, "Elternsprechtag"}};
    for (int i = 0; i < int(std::size(fields)); ++i) {
        const QString text = fields[i].edit->text();
        if (i < m_loadedDates.size() && text == m_loadedDates[i])
            continue;
        const QString impossible = ImpossibleDateIn(text);
        if (impossible.isEmpty())
            continue;
        ui().messageBox(QStringLiteral("Das Datum \"%1\" im Feld \"%2\" gibt es nicht.\n\nBitte geben Sie einen Tag "
                                       "ein, den es gibt, in der Form TT.MM.JJJJ.")
                            .arg(impossible, QString::fromUtf8(fields[i].label)),
                        QStringLiteral("Zeugnisdaten"), ButtonOk, DialogIcon::Warning);
        fields[i].edit->setFocus();
        fields[i].edit->selectAll();
        return false;
    }
    return true;
}

void TfrmZeugnisdaten::SaveData()
{
    using dialogfields::withoutHash;
    m_doc.Halbjahr = eHalbjahr->currentIndex() + 1;
    if (!eSchuljahr->currentText().isEmpty())
        m_doc.Schuljahr = eSchuljahr->currentText();
    // Dates and persons are stored "#"-joined in the file header: a "#" becomes a blank.
    m_doc.Lehrer = withoutHash(eLehrer->text());
    m_doc.EigenerZeugniskopf = eZeugniskopf->currentText() == kEigenerKopf;
    m_doc.EntwertungLeerfelder = eEntwertungLeerfelder->isChecked();
    m_doc.TextEndeZeichen = eTextEndeZeichen->isChecked();
    m_doc.NotenAlsTextDrucken = eNotenAlsText->isChecked();
    m_doc.Zwischenzeugnis = eZwischenzeugnis->isChecked();
    m_doc.Zeugniskopie = eZeugniskopie->isChecked();
    m_doc.Ausstellungsdatum = withoutHash(eAusstellungsdatum->text());
    m_doc.Konferenzdatum = withoutHash(eKonferenzdatum->text());
    m_doc.Ausstellungsort = withoutHash(eAusstellungsort->text());
    m_doc.UnterschriftKL = withoutHash(eUnterschriftKL->currentText());
    m_doc.UnterschriftSL = withoutHash(eUnterschriftSL->currentText());
    m_doc.Unterrichtsbeginn = withoutHash(eUnterrichtsbeginn->text());
    m_doc.Elternsprechtag = withoutHash(eElternsprechtag->text());
    m_doc.SyncReportData();
}

void TfrmZeugnisdaten::btnOKClick()
{
    if (!datesAccepted())
        return;
    if (m_doc.Zeugnisformular.isEmpty() || !QFileInfo(m_doc.Zeugnisformular).isFile()) {
        ui().messageBox(QStringLiteral("Bitte wählen Sie zunächst ein Zeugnisformular aus."));
        return;
    }
    accept();
}

void TfrmZeugnisdaten::btFormularClick()
{
    if (!datesAccepted())
        return;
    SaveData();
    if (m_hooks.chooseForm) {
        FormChoiceRequest request;
        request.formsDir = m_formsDir;
        request.formExt = QStringLiteral("zoz");
        request.schoolType = m_doc.FormularFilter;
        request.current = m_doc.Zeugnisformular;
        if (m_hooks.chooseForm(request)) {
            m_doc.Zeugnisformular = request.fileName;
            m_doc.FormularFilter = request.schoolType;
        }
    }
    LoadData();
}

void TfrmZeugnisdaten::btEigenerKopfClick()
{
    if (!datesAccepted())
        return;
    SaveData();
    if (m_hooks.editHeader)
        m_hooks.editHeader();
    eZeugniskopf->setCurrentIndex(m_doc.EigenerZeugniskopf ? 1 : 0);
}

void TfrmZeugnisdaten::eZeugniskopfChange(int index)
{
    m_doc.EigenerZeugniskopf = index == 1;
}

void TfrmZeugnisdaten::eZwischenzeugnisClick(bool checked)
{
    if (checked)
        eZeugniskopie->setChecked(false);
}

void TfrmZeugnisdaten::eZeugniskopieClick(bool checked)
{
    if (checked)
        eZwischenzeugnis->setChecked(false);
}

/*
 * A non-modal tool window that inserts a merge field into the form edited in a WpPagedView. The
 * user picks a data source (schule, schueler or zeugnis), and FillFieldList refills the name list
 * from the fixed catalogue for that source. btInsertClick then inserts "name@source" at the caret
 * through FormEditCommands::insertField. Every change of the source text runs FillFieldList again.
 * Close only hides the window, so the source and field chosen stay for the next showing.
 */
#include "reports/fWPDatenfeld.h"

#include "reports/FormEditCommands.h"
#include "wp/view/WpPagedView.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace kv {

TfrmWPDatenfeld::TfrmWPDatenfeld(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmWPDatenfeld"));
    setWindowTitle(QStringLiteral(" Datenfeld einfügen"));
    // Stays above the other windows without being modal, so the form behind it can still be edited
    // while it is open.
    setWindowFlags(Qt::Tool | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setModal(false);

    auto *layout = new QVBoxLayout(this);
    auto *group = new QGroupBox(this);
    auto *g = new QVBoxLayout(group);
    auto *note = new QLabel(QStringLiteral("Datenfelder werden automatisch mit Daten vom Programm ausgefüllt"), group);
    note->setWordWrap(true);
    note->setStyleSheet(QStringLiteral("color: gray"));
    g->addWidget(note);
    g->addWidget(new QLabel(QStringLiteral("Feldname"), group));
    cbFeldname = new QComboBox(group);
    cbFeldname->setObjectName(QStringLiteral("cbFeldname"));
    // Names can be typed as well as picked. NoInsert keeps typed text out of the list, so each
    // source's list stays as FillFieldList set it.
    cbFeldname->setEditable(true);
    cbFeldname->setMaxVisibleItems(20);
    cbFeldname->setInsertPolicy(QComboBox::NoInsert);
    g->addWidget(cbFeldname);
    g->addWidget(new QLabel(QStringLiteral("Datenquelle"), group));
    // The source is editable too. A typed source that is not in the catalogue gives an empty name
    // list, while btInsertClick still uses the typed text as the suffix.
    cbDatenquelle = new QComboBox(group);
    cbDatenquelle->setObjectName(QStringLiteral("cbDatenquelle"));
    cbDatenquelle->setEditable(true);
    cbDatenquelle->setMaxVisibleItems(20);
    cbDatenquelle->setInsertPolicy(QComboBox::NoInsert);
    g->addWidget(cbDatenquelle);
    layout->addWidget(group);

    auto *buttons = new QHBoxLayout;
    btInsert = new QPushButton(QStringLiteral("Einfügen"), this);
    btInsert->setToolTip(QStringLiteral("Datenfeld an Cursorposition in Text einfügen"));
    btInsert->setDefault(true);
    btClose = new QPushButton(QStringLiteral("Schließen"), this);
    buttons->addStretch(1);
    buttons->addWidget(btInsert);
    buttons->addWidget(btClose);
    layout->addLayout(buttons);

    setMinimumWidth(300);
    // Index 1, "schueler", is the default source. FillFieldList is called here by hand because the
    // change signal is connected only afterwards.
    cbDatenquelle->addItems({QStringLiteral("schule"), QStringLiteral("schueler"), QStringLiteral("zeugnis")});
    cbDatenquelle->setCurrentIndex(1);
    FillFieldList();

    connect(cbDatenquelle, &QComboBox::currentTextChanged, this, [this](const QString &) { FillFieldList(); });
    connect(btInsert, &QPushButton::clicked, this, &TfrmWPDatenfeld::btInsertClick);
    // Hides rather than deletes, so the object and its choices remain for the next showing.
    connect(btClose, &QPushButton::clicked, this, &QDialog::hide);
}

// Returns the names offered for a source, compared exactly with lower-case source names; any other
// text gives an empty list. Several names, such as Strasse, PLZ or Schuljahr, occur under more
// than one source, and the '@' suffix added by btInsertClick tells them apart.
QStringList TfrmWPDatenfeld::catalogue(const QString &source)
{
    if (source == QLatin1String("schueler"))
        return {QStringLiteral("SNR"),
                QStringLiteral("Name"),
                QStringLiteral("Vorname"),
                QStringLiteral("Geburtsdatum"),
                QStringLiteral("Geburtsort"),
                QStringLiteral("Geschlecht"),
                QStringLiteral("Staat"),
                QStringLiteral("Religion"),
                QStringLiteral("Strasse"),
                QStringLiteral("PLZ"),
                QStringLiteral("Ort"),
                QStringLiteral("Ortsteil"),
                QStringLiteral("Telefon"),
                QStringLiteral("Fax"),
                QStringLiteral("EMail"),
                QStringLiteral("Linie"),
                QStringLiteral("Haltestelle"),
                QStringLiteral("Anschrift"),
                QStringLiteral("PostanschriftEB"),
                QStringLiteral("AnredeEB"),
                QStringLiteral("EB"),
                QStringLiteral("EB1Anrede"),
                QStringLiteral("EB1Name"),
                QStringLiteral("EB1Vorname"),
                QStringLiteral("EB2Anrede"),
                QStringLiteral("EB2Name"),
                QStringLiteral("EB2Vorname"),
                QStringLiteral("Schulform"),
                QStringLiteral("Stufe"),
                QStringLiteral("Klasse"),
                QStringLiteral("Klassenlehrer"),
                QStringLiteral("Einschuldatum"),
                QStringLiteral("Einschulschule"),
                QStringLiteral("Zugangdatum"),
                QStringLiteral("Zugangschule"),
                QStringLiteral("Zugangklasse"),
                QStringLiteral("Abgangdatum"),
                QStringLiteral("Abgangschule"),
                QStringLiteral("Abgangklasse"),
                QStringLiteral("Abschluss"),
                QStringLiteral("Schulempfehlung"),
                QStringLiteral("Wiederholungen"),
                QStringLiteral("Versetzungsvermerk"),
                QStringLiteral("MSP"),
                QStringLiteral("FS"),
                QStringLiteral("FS1"),
                QStringLiteral("FS2"),
                QStringLiteral("FS3"),
                QStringLiteral("AG"),
                QStringLiteral("AG1"),
                QStringLiteral("AG2"),
                QStringLiteral("AG3"),
                QStringLiteral("AG4"),
                QStringLiteral("WPF"),
                QStringLiteral("WPF1"),
                QStringLiteral("WPF2"),
                QStringLiteral("WPF3"),
                QStringLiteral("WPF4"),
                QStringLiteral("WF"),
                QStringLiteral("WF1"),
                QStringLiteral("WF2"),
                QStringLiteral("WF3"),
                QStringLiteral("WF4"),
                QStringLiteral("FU"),
                QStringLiteral("FU1"),
                QStringLiteral("FU2"),
                QStringLiteral("FU3"),
                QStringLiteral("FU4")};
    if (source == QLatin1String("schule"))
        return {QStringLiteral("Schuljahr"),
                QStringLiteral("Halbjahr"),
                QStringLiteral("Schulnummer"),
                QStringLiteral("Schulname1"),
                QStringLiteral("Schulname2"),
                QStringLiteral("Schulname3"),
                QStringLiteral("Strasse"),
                QStringLiteral("PLZ"),
                QStringLiteral("Ort"),
                QStringLiteral("Ortsteil"),
                QStringLiteral("Telefon"),
                QStringLiteral("Fax"),
                QStringLiteral("EMail"),
                QStringLiteral("Internet"),
                QStringLiteral("Schulträger"),
                QStringLiteral("Landkreis"),
                QStringLiteral("Bundesland"),
                QStringLiteral("Postanschrift"),
                QStringLiteral("BriefPostanschrift"),
                QStringLiteral("BriefTelFaxMail")};
    if (source == QLatin1String("zeugnis"))
        return {QStringLiteral("Schuljahr"),
                QStringLiteral("Halbjahr"),
                QStringLiteral("Halbjahr12"),
                QStringLiteral("#HJ1SJ"),
                QStringLiteral("Schulform"),
                QStringLiteral("Stufe"),
                QStringLiteral("Klasse"),
                QStringLiteral("Ausstellungsdatum"),
                QStringLiteral("Ausstellungsort"),
                QStringLiteral("UnterschriftKL"),
                QStringLiteral("UnterschriftSL"),
                QStringLiteral("Konferenzdatum"),
                QStringLiteral("Unterrichtsbeginn"),
                QStringLiteral("Elternsprechtag"),
                QStringLiteral("FTG"),
                QStringLiteral("FTGE"),
                QStringLiteral("FTGUE"),
                QStringLiteral("FST"),
                QStringLiteral("FSTE"),
                QStringLiteral("FSTUE"),
                QStringLiteral("Versetzungsvermerk")};
    // An unknown source gives no names; FillFieldList then leaves the name list empty with no
    // current item.
    return {};
}

void TfrmWPDatenfeld::FillFieldList()
{
    // The source is lower-cased only for the lookup, so a typed "Schule" shows the school fields.
    const QString source = cbDatenquelle->currentText().toLower();
    cbFeldname->clear();
    // The typed text is cleared as well, so a name typed for the old source does not carry over to
    // the new one.
    cbFeldname->clearEditText();
    const QStringList names = catalogue(source);
    cbFeldname->addItems(names);
    // When there are names, the first becomes current and fills the edit text; when there are
    // none, the text stays empty.
    if (!names.isEmpty())
        cbFeldname->setCurrentIndex(0);
}

void TfrmWPDatenfeld::btInsertClick()
{
    // Nothing is inserted without a view or into a read-only one.
    if (!m_view || m_view->isReadOnly())
        return;
    const QString field = cbFeldname->currentText();
    // The source keeps its case as shown, because only the lookup lower-cased it: field "PLZ" with
    // typed source "Schule" gives "PLZ@Schule". An empty field gives plain "Feld", with no source.
    const QString name =
        field.isEmpty() ? QStringLiteral("Feld") : field + QLatin1Char('@') + cbDatenquelle->currentText();
    // the form's window takes the keyboard back, so that typing goes on in the form behind the new field
    m_view->window()->activateWindow();
    m_view->setFocus();
    // The view is told of an edit only when insertField reports that a field went in; a failed
    // insert calls nothing further.
    if (FormEditCommands::insertField(*m_view->richText(), m_view->editor(), name, false))
        m_view->edited();
}

} // namespace kv

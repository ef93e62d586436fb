#include "report/view/FrMemoTextDialog.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace kv::report {

FrMemoTextDialog::FrMemoTextDialog(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmMemoText"));
    setWindowTitle(QStringLiteral("Text bearbeiten"));
    resize(640, 380);
    auto *root = new QVBoxLayout(this);
    auto *columns = new QHBoxLayout;
    auto *left = new QVBoxLayout;
    left->addWidget(new QLabel(QStringLiteral("Text (Variablen stehen in eckigen Klammern):")));
    edText = new QPlainTextEdit;
    edText->setObjectName(QStringLiteral("edText"));
    // Tab goes on to the variables; a tab character in a text field prints only as a gap
    edText->setTabChangesFocus(true);
    left->addWidget(edText, 1);
    columns->addLayout(left, 3);
    auto *right = new QVBoxLayout;
    right->addWidget(new QLabel(QStringLiteral("Variablen:")));
    lbVariablen = new QListWidget;
    lbVariablen->setObjectName(QStringLiteral("lbVariablen"));
    right->addWidget(lbVariablen, 1);
    btEinfuegen = new QPushButton(QStringLiteral("Einfügen"));
    btEinfuegen->setObjectName(QStringLiteral("btEinfuegen"));
    btEinfuegen->setToolTip(QStringLiteral("Die ausgewählte Variable an der Schreibmarke einfügen"));
    btEinfuegen->setAutoDefault(false);
    right->addWidget(btEinfuegen);
    columns->addLayout(right, 2);
    root->addLayout(columns, 1);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("OK"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Abbrechen"));
    root->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto insertCurrent = [this] {
        if (QListWidgetItem *item = lbVariablen->currentItem())
            insertVariable(item->text());
    };
    connect(btEinfuegen, &QPushButton::clicked, this, insertCurrent);
    connect(lbVariablen, &QListWidget::itemDoubleClicked, this, insertCurrent);
    lbVariablen->installEventFilter(this);
    setVariables(reportVariables());
}

QStringList FrMemoTextDialog::reportVariables()
{
    QStringList names;
    for (const char *name :
         {"SNR",           "Schulform",    "Stufe",      "Klasse",   "Name",  "Vorname", "NameVorname",
          "Geschlecht",    "Geburtsdatum", "Geburtsort", "Religion", "Staat", "Strasse", "PLZ",
          "Ort",           "Telefon",      "Fax",        "EMail",    "EB1",   "EB2",     "DerDieSchuelerIn",
          "NichtVersetzt", "Abschluss"})
        names.append(QStringLiteral("Schueler.") + QLatin1String(name));
    for (const char *name : {"Klasse",
                             "Stufe",
                             "Schulbesuchsjahr",
                             "Schulform",
                             "Schuljahr",
                             "Halbjahr",
                             "HJ",
                             "Halbjahr12",
                             "HJ1SJ",
                             "HJSJZeugnis",
                             "Lehrer",
                             "Klassenlehrer",
                             "Ausstellungsdatum",
                             "Ausstellungsort",
                             "UnterschriftKL",
                             "UnterschriftSL",
                             "Unterrichtsbeginn",
                             "Konferenzdatum",
                             "Elternsprechtag",
                             "Notendurchschnitt",
                             "NotendurchschnittPFWPF",
                             "NotendurchschnittDEMAEN",
                             "NotendurchschnittD2",
                             "NotendurchschnittD3",
                             "NotendurchschnittGS1",
                             "NotendurchschnittGS2",
                             "NotenAnzahl1",
                             "NotenAnzahl2",
                             "NotenAnzahl3",
                             "NotenAnzahl4",
                             "NotenAnzahl5",
                             "NotenAnzahl6",
                             "AbschlussTXT",
                             "SLETXT",
                             "SLETXTB",
                             "ADatenfeld",
                             "AZeugnisdaten"})
        names.append(QStringLiteral("Zeugnis.") + QLatin1String(name));
    for (const char *name : {"Schulname1", "Schulname2", "Schulname3", "Schuljahr", "Halbjahr", "HJ"})
        names.append(QStringLiteral("Schule.") + QLatin1String(name));
    for (const char *name : {"Klasse", "Stufe", "Schulform", "Schuljahr", "Halbjahr"})
        names.append(QStringLiteral("Auswahl.") + QLatin1String(name));
    names += {QStringLiteral("Datum"), QStringLiteral("PName"), QStringLiteral("PVersion")};
    return names;
}

void FrMemoTextDialog::setVariables(const QStringList &names)
{
    lbVariablen->clear();
    lbVariablen->addItems(names);
    if (lbVariablen->count() > 0)
        lbVariablen->setCurrentRow(0);
}

void FrMemoTextDialog::setText(const QString &text)
{
    m_crlf = text.contains(QStringLiteral("\r\n"));
    QString shown = text;
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    edText->setPlainText(shown);
    edText->moveCursor(QTextCursor::End);
}

QString FrMemoTextDialog::text() const
{
    // line breaks stay as the memo wrote them
    QString text = edText->toPlainText();
    if (m_crlf)
        text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return text;
}

// Enter in the variable list inserts the variable like a double click; it must not reach the dialog, whose "OK"
// would close the editor without it.
bool FrMemoTextDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == lbVariablen && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (QListWidgetItem *item = lbVariablen->currentItem())
                insertVariable(item->text());
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void FrMemoTextDialog::insertVariable(const QString &name)
{
    edText->insertPlainText(QLatin1Char('[') + name + QLatin1Char(']'));
    edText->setFocus();
}

} // namespace kv::report

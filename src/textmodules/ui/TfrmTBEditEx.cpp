#include "textmodules/ui/TfrmTBEditEx.h"

#include "base/UiService.h"
#include "textmodules/TKVTextbausteine.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTextDocument>
#include <QToolButton>

namespace kv {

namespace {

int &sharedFontSize()
{
    static int size = 0;
    return size;
}

const QStringList &pupilVariables()
{
    static const QStringList v = {QStringLiteral("<Schülername>"),
                                  QStringLiteral("<Schülervorname>"),
                                  QStringLiteral("<Schülernames>"),
                                  QStringLiteral("<Schülervornames>"),
                                  QStringLiteral("<SchülerGeburtsjahr>"),
                                  QStringLiteral("<SchülerGeburtsdatum>"),
                                  QStringLiteral("<SchülerGeburtsort>"),
                                  QStringLiteral("<SchülerSchulform>"),
                                  QStringLiteral("<SchülerStufe>"),
                                  QStringLiteral("<SchülerNeueStufe>"),
                                  QStringLiteral("<SchülerKlasse>"),
                                  QStringLiteral("<SchülerEinschuljahr>"),
                                  QStringLiteral("<SchülerZugangdatum>"),
                                  QStringLiteral("<SchülerAbgangdatum>"),
                                  QStringLiteral("<SchülerAbgangjahr>"),
                                  QStringLiteral("<SchülerZugangjahr>"),
                                  QStringLiteral("<SchülerAbschluss>"),
                                  QStringLiteral("<SchülerAusbildungsberuf>"),
                                  QString(),
                                  QStringLiteral("<Er/Sie>"),
                                  QStringLiteral("<Sein/Ihr>"),
                                  QStringLiteral("<Text-Junge/Text-Mädchen>")};
    return v;
}

const QStringList &schoolVariables()
{
    static const QStringList v = {QStringLiteral("<Schuljahr>"),
                                  QStringLiteral("<Halbjahr>"),
                                  QStringLiteral("<DatumZeugniskonferenz>"),
                                  QStringLiteral("<DatumZeugnisausgabe>"),
                                  QStringLiteral("<Unterrichtsbeginn>"),
                                  QStringLiteral("<Elternsprechtag>"),
                                  QString(),
                                  QStringLiteral("<Schulname1>"),
                                  QStringLiteral("<Schulname2>"),
                                  QStringLiteral("<Schulname3>"),
                                  QStringLiteral("<SchuleStrasse>"),
                                  QStringLiteral("<SchulePLZ>"),
                                  QStringLiteral("<SchuleOrt>"),
                                  QStringLiteral("<SchuleTelefon>"),
                                  QStringLiteral("<SchuleEMail>"),
                                  QStringLiteral("<SchuleInternet>")};
    return v;
}

} // namespace

TfrmTBEditEx::TfrmTBEditEx(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TfrmTBEditEx"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    auto *grid = new QGridLayout(this);
    grid->addWidget(new QLabel(QStringLiteral("Kürzel"), this), 0, 0);
    edCode = new QLineEdit(this);
    edCode->setObjectName(QStringLiteral("edCode"));
    edCode->installEventFilter(this);
    grid->addWidget(edCode, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Fachbereich "), this), 0, 2);
    cbBereich = new QComboBox(this);
    cbBereich->setObjectName(QStringLiteral("cbBereich"));
    cbBereich->setEditable(true);
    cbBereich->setMinimumWidth(110);
    grid->addWidget(cbBereich, 0, 3);
    cbTBWertung = new QComboBox(this);
    cbTBWertung->setObjectName(QStringLiteral("cbTBWertung"));
    for (int i = 0; i <= 9; ++i)
        cbTBWertung->addItem(QString::number(i));
    grid->addWidget(cbTBWertung, 0, 4);
    grid->addWidget(new QLabel(QStringLiteral("Text"), this), 1, 0, Qt::AlignTop);
    edText = new QPlainTextEdit(this);
    edText->setTabChangesFocus(true); // Tab goes on to the next control; no tab character lands in the module
    edText->setObjectName(QStringLiteral("edText"));
    edText->setMinimumSize(480, 180);
    edText->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    grid->addWidget(edText, 1, 1, 1, 4);

    pmnuVariablen = new QMenu(QStringLiteral("Textvariable einfügen"), this);
    auto addSub = [this](const QString &title, const QStringList &items) {
        QMenu *sub = pmnuVariablen->addMenu(title);
        for (const QString &item : items) {
            if (item.isEmpty()) {
                sub->addSeparator();
                continue;
            }
            sub->addAction(item, this, [this, item] {
                edText->insertPlainText(item);
                edText->setFocus();
                updateOk();
            });
        }
    };
    addSub(QStringLiteral("Schüler"), pupilVariables());
    addSub(QStringLiteral("Schule"), schoolVariables());
    addSub(QStringLiteral("Datum"),
           {QStringLiteral("<Datum>"), QStringLiteral("<Jahr>"), QStringLiteral("<Monat>"), QStringLiteral("<Tag>")});

    auto *row = new QHBoxLayout;
    btVariablen = new QToolButton(this);
    btVariablen->setObjectName(QStringLiteral("btVariablen"));
    btVariablen->setText(QStringLiteral("Textvariable einfügen"));
    row->addWidget(btVariablen);
    row->addWidget(new QLabel(QStringLiteral("Schriftgröße "), this));
    eFontSize = new QSpinBox(this);
    eFontSize->setRange(8, 30);
    row->addWidget(eFontSize);
    row->addStretch(1);
    btnOK = new QPushButton(QStringLiteral("Speichern"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("Abbrechen"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    row->addWidget(btnOK);
    row->addWidget(btnCancel);
    grid->addLayout(row, 2, 0, 1, 5);

    connect(btVariablen, &QToolButton::clicked, this,
            [this] { pmnuVariablen->popup(btVariablen->mapToGlobal(QPoint(0, 0))); });
    connect(eFontSize, &QSpinBox::valueChanged, this, [this](int size) {
        QFont f = edText->font();
        f.setPointSize(size);
        edText->setFont(f);
    });
    connect(edText, &QPlainTextEdit::textChanged, this, &TfrmTBEditEx::updateOk);
    connect(edCode, &QLineEdit::textChanged, this, &TfrmTBEditEx::updateOk);
    // A pasted or dropped code gets through no key filter; a blank, "+" or "-" in it would make the module
    // unreachable by its code, where codes are joined by "+".
    connect(edCode, &QLineEdit::textEdited, this, [this](const QString &text) {
        QString clean;
        int cursor = edCode->cursorPosition();
        for (int i = 0; i < text.size(); ++i) {
            if (codeCharAllowed(text.at(i)))
                clean += text.at(i);
            else if (i < edCode->cursorPosition())
                --cursor;
        }
        if (clean == text)
            return;
        edCode->setText(clean);
        edCode->setCursorPosition(qMax(0, cursor));
    });
    connect(cbTBWertung, &QComboBox::currentIndexChanged, this, &TfrmTBEditEx::updateOk);
    connect(btnOK, &QPushButton::clicked, this, &TfrmTBEditEx::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

bool TfrmTBEditEx::codeCharAllowed(QChar c)
{
    const ushort u = c.unicode();
    return u == 8 || (u >= '0' && u <= '9') || (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || u == '_' ||
           (u >= 0xC4 && u <= 0xDC) || u == 0xDF || (u >= 0xE4 && u <= 0xFC);
}

bool TfrmTBEditEx::eventFilter(QObject *object, QEvent *event)
{
    if (object == edCode && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        const QString t = key->text();
        if (t.size() == 1 && t.at(0).isPrint() && !codeCharAllowed(t.at(0)))
            return true;
    }
    return QDialog::eventFilter(object, event);
}

void TfrmTBEditEx::AddDefaultBereiche()
{
    static const char *const defaults[] = {"AV",    "SV",    "BM",    "VS",    "AG",    "IN",  "DE:LS",
                                           "DE:SR", "DE:SP", "MA:ME", "MA:RF", "MA:ZA", "BPS", "SLE"};
    for (const char *area : defaults) {
        const QString a = QLatin1String(area);
        if (cbBereich->findText(a, Qt::MatchFixedString) < 0)
            cbBereich->addItem(a);
    }
}

void TfrmTBEditEx::fillAreas(const QString &area)
{
    cbBereich->clear();
    for (const QString &a : Textbausteine().Bereiche)
        if (cbBereich->findText(a, Qt::MatchFixedString) < 0)
            cbBereich->addItem(a);
    AddDefaultBereiche();
    const int i = cbBereich->findText(area, Qt::MatchFixedString | Qt::MatchCaseSensitive);
    cbBereich->setCurrentIndex(i);
    if (i < 0)
        cbBereich->setEditText(area);
}

void TfrmTBEditEx::updateOk()
{
    btnOK->setEnabled(!edCode->text().isEmpty() && !edText->toPlainText().isEmpty());
}

void TfrmTBEditEx::applySharedFontSize()
{
    const int shared = sharedFontSize();
    eFontSize->setValue(shared >= 11 && shared <= 29 ? shared : 10);
    QFont f = edText->font();
    f.setPointSize(eFontSize->value());
    edText->setFont(f);
}

bool TfrmTBEditEx::run()
{
    const bool ok = exec() == QDialog::Accepted;
    sharedFontSize() = edText->font().pointSize();
    return ok && !edCode->text().isEmpty() && !edText->toPlainText().isEmpty();
}

bool TfrmTBEditEx::ExecuteNew(const QString &code, const QString &text, const QString &area, int rating, bool codeFixed)
{
    Index = -1;
    edCode->setText(code);
    edText->setPlainText(text);
    cbTBWertung->setCurrentIndex(qBound(0, rating, 9));
    setWindowTitle(code.isEmpty() ? QStringLiteral("Neuen Textbaustein anlegen")
                                  : QStringLiteral("Textbaustein ändern"));
    fillAreas(area);
    if (codeFixed) {
        edCode->setReadOnly(true);
        edCode->setEnabled(false);
        cbBereich->hide();
        cbTBWertung->hide();
        edText->setFocus();
    } else {
        edCode->setFocus();
    }
    applySharedFontSize();
    btnOK->setEnabled(false);
    return run();
}

bool TfrmTBEditEx::ExecuteEdit(int index)
{
    if (index < 0)
        return false;
    setWindowTitle(QStringLiteral("Textbaustein ändern"));
    Index = index;
    edText->setFocus();
    applySharedFontSize();
    TKVTextbausteine &tb = Textbausteine();
    if (index < tb.count()) {
        const TKVTextbaustein *m = tb.at(index);
        edCode->setText(m->Kuerzel);
        edText->setPlainText(m->Text);
        cbTBWertung->setCurrentIndex(qBound(0, m->Wertung, 9));
        fillAreas(m->Bereich);
    }
    btnOK->setEnabled(true);
    return run();
}

void TfrmTBEditEx::btnOKClick()
{
    TKVTextbausteine &tb = Textbausteine();
    const QString code = edCode->text();
    // The text as typed: toPlainText() would turn no-break spaces into blanks. The paragraphs of the field become
    // the CR LF line breaks the module is stored with.
    const QString text = TKVTextbaustein::withCrLf(edText->document()->toRawText());
    const QString area = cbBereich->currentText().trimmed();
    const int rating = cbTBWertung->currentIndex();
    if (Index < 0) {
        if (code.isEmpty() || text.isEmpty())
            return;
        tb.AddBaustein(code, text, area, rating);
        if (!area.isEmpty() && !tb.Bereiche.contains(area, Qt::CaseInsensitive))
            tb.Bereiche.append(area);
        tb.BereichFilter = area;
        tb.WertungFilter = rating;
        accept();
        return;
    }
    const int other = tb.IndexOfKuerzel(code);
    if (other >= 0 && other != Index) {
        kv::ui().messageBox(QStringLiteral("Es ist bereits ein anderer Baustein mit dem Kürzel \"") + code +
                            QStringLiteral("\" vorhanden.\r\nBitte wählen Sie ein neues Kürzel oder Klicken Sie auf "
                                           "Abbrechen."));
        return;
    }
    if (Index < tb.count()) {
        TKVTextbaustein *m = tb.at(Index);
        m->Kuerzel = code;
        m->Text = text;
        m->Bereich = area;
        m->Wertung = rating;
        if (!area.isEmpty() && !tb.Bereiche.contains(area, Qt::CaseInsensitive))
            tb.Bereiche.append(area);
    }
    accept();
}

bool TfrmTBEditEx::NewBaustein(QWidget *parent, const QString &code, const QString &text, const QString &area,
                               int rating, bool codeFixed)
{
    TfrmTBEditEx dlg(parent);
    return dlg.ExecuteNew(code, text, area, rating, codeFixed);
}

bool TfrmTBEditEx::EditBaustein(QWidget *parent, int index)
{
    if (index < 0)
        return false;
    TfrmTBEditEx dlg(parent);
    return dlg.ExecuteEdit(index);
}

} // namespace kv

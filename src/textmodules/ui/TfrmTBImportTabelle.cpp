#include "textmodules/ui/TfrmTBImportTabelle.h"

#include "base/KVCodec.h"
#include "base/UiService.h"
#include "textmodules/TKVTextbausteine.h"

#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>
#include <QVBoxLayout>

namespace kv {

namespace {

const QStringList kHeaders = {QStringLiteral("Kürzel"), QStringLiteral("Bereich"), QStringLiteral("Text"),
                              QStringLiteral("Wertung")};

// Tab-separated text as a spreadsheet writes it: a cell that holds a tab or a line break is enclosed in double
// quotes, with its quotes doubled. A cell is read that way only when its closing quote ends the cell; a text that
// merely begins with a quote ("Lesekönig" der Klasse, as a spreadsheet copies it) keeps its quotes.
bool readQuotedCell(const QString &text, int &i, QString &cell)
{
    const int n = int(text.size());
    QString content;
    for (int j = i + 1; j < n; ++j) {
        const QChar c = text.at(j);
        if (c != QLatin1Char('"')) {
            content += c;
            continue;
        }
        if (j + 1 < n && text.at(j + 1) == QLatin1Char('"')) {
            content += c;
            ++j;
            continue;
        }
        if (j + 1 < n && text.at(j + 1) != QLatin1Char('\t') && text.at(j + 1) != QLatin1Char('\r') &&
            text.at(j + 1) != QLatin1Char('\n'))
            return false;
        cell = content;
        i = j;
        return true;
    }
    return false;
}

QList<QStringList> parseTabText(const QString &text)
{
    QList<QStringList> rows;
    QStringList row;
    QString cell;
    bool atCellStart = true;
    const int n = int(text.size());
    for (int i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('"') && atCellStart && readQuotedCell(text, i, cell)) {
            atCellStart = false;
        } else if (c == QLatin1Char('\t')) {
            row << cell;
            cell.clear();
            atCellStart = true;
        } else if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            if (c == QLatin1Char('\r') && i + 1 < n && text.at(i + 1) == QLatin1Char('\n'))
                ++i;
            row << cell;
            rows << row;
            row.clear();
            cell.clear();
            atCellStart = true;
        } else {
            cell += c;
            atCellStart = false;
        }
    }
    if (!cell.isEmpty() || !row.isEmpty()) {
        row << cell;
        rows << row;
    }
    return rows;
}

QList<QStringList> parseHtmlTable(const QString &html)
{
    QTextDocument doc;
    doc.setHtml(html);
    QList<QStringList> rows;
    for (QTextFrame *frame : doc.rootFrame()->childFrames()) {
        auto *table = qobject_cast<QTextTable *>(frame);
        if (!table)
            continue;
        for (int r = 0; r < table->rows(); ++r) {
            QStringList row;
            for (int c = 0; c < table->columns(); ++c) {
                const QTextTableCell cell = table->cellAt(r, c);
                QTextCursor cursor = cell.firstCursorPosition();
                cursor.setPosition(cell.lastCursorPosition().position(), QTextCursor::KeepAnchor);
                row << cursor.selectedText()
                           .replace(QChar::ParagraphSeparator, QLatin1Char('\n'))
                           .replace(QChar::LineSeparator, QLatin1Char('\n'));
            }
            rows << row;
        }
        break;
    }
    return rows;
}

// Enter in a cell being edited takes the entry and moves on to the next cell, as Tab does.
class NextCellDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    bool eventFilter(QObject *object, QEvent *event) override
    {
        auto *editor = qobject_cast<QWidget *>(object);
        if (editor && event->type() == QEvent::KeyPress) {
            const auto *press = static_cast<QKeyEvent *>(event);
            const int key = press->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                Q_EMIT commitData(editor);
                Q_EMIT closeEditor(editor, QAbstractItemDelegate::EditNextItem);
                return true;
            }
            // Insert and Ctrl+Del insert and delete rows of the table; the editor every cell has open would take
            // Ctrl+Del as its own delete-word key.
            auto *table = qobject_cast<QWidget *>(parent());
            if (table && ((key == Qt::Key_Insert && press->modifiers() == Qt::NoModifier) ||
                          (key == Qt::Key_Delete && press->modifiers() == Qt::ControlModifier))) {
                Q_EMIT commitData(editor);
                Q_EMIT closeEditor(editor, QAbstractItemDelegate::NoHint);
                QKeyEvent forwarded(QEvent::KeyPress, key, press->modifiers());
                QCoreApplication::sendEvent(table, &forwarded);
                return true;
            }
        }
        return QStyledItemDelegate::eventFilter(object, event);
    }
};

} // namespace

TfrmTBImportTabelle::TfrmTBImportTabelle(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TfrmTBImportTabelle"));
    setWindowTitle(QStringLiteral(" Textbaustein-Schnelleingabe  (Neue Bausteine direkt in Tabelle eingeben)"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
    resize(900, 560);
    auto *layout = new QVBoxLayout(this);

    sg = new QTableWidget(99, 4, this);
    sg->setObjectName(QStringLiteral("sg"));
    sg->setHorizontalHeaderLabels(kHeaders);
    sg->horizontalHeader()->setSectionsMovable(true);
    sg->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
    sg->setColumnWidth(0, 90);
    sg->setColumnWidth(1, 90);
    sg->setColumnWidth(3, 70);
    sg->setWordWrap(true);
    sg->setEditTriggers(QAbstractItemView::AllEditTriggers);
    sg->setSelectionMode(QAbstractItemView::SingleSelection);
    sg->setSelectionBehavior(QAbstractItemView::SelectItems);
    sg->setItemDelegate(new NextCellDelegate(sg));
    sg->installEventFilter(this);
    layout->addWidget(sg, 1);

    pmnuTabelle = new QMenu(this);
    pmnuTabelle->addAction(QStringLiteral("Bereich 1. Baustein für alle eintragen"), this,
                           &TfrmTBImportTabelle::pmnuBereichAlleClick);
    pmnuTabelle->addAction(QStringLiteral("Daten aus Zwischenablage einfügen"), this,
                           &TfrmTBImportTabelle::btPasteClick);
    sg->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(sg, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { pmnuTabelle->popup(sg->viewport()->mapToGlobal(pos)); });

    auto *buttons = new QHBoxLayout;
    btPaste = new QPushButton(QStringLiteral("Einfügen aus Zwischenablage"), this);
    btPaste->setObjectName(QStringLiteral("btPaste"));
    btHelp = new QPushButton(QStringLiteral("Hilfe"), this);
    btHelp->setObjectName(QStringLiteral("btHelp"));
    btUebernehmen = new QPushButton(QStringLiteral("Übernehmen"), this);
    btUebernehmen->setObjectName(QStringLiteral("btUebernehmen"));
    btUebernehmen->setDefault(true);
    btFertig = new QPushButton(QStringLiteral("Fertig"), this);
    btFertig->setObjectName(QStringLiteral("btFertig"));
    for (QPushButton *b : {btPaste, btHelp})
        buttons->addWidget(b);
    buttons->addStretch();
    buttons->addWidget(btUebernehmen);
    buttons->addWidget(btFertig);
    for (QPushButton *b : {btPaste, btHelp, btUebernehmen, btFertig})
        b->setAutoDefault(false);
    layout->addLayout(buttons);

    connect(btPaste, &QPushButton::clicked, this, &TfrmTBImportTabelle::btPasteClick);
    connect(btHelp, &QPushButton::clicked, this, &TfrmTBImportTabelle::btHelpClick);
    connect(btUebernehmen, &QPushButton::clicked, this, &TfrmTBImportTabelle::btUebernehmenClick);
    connect(btFertig, &QPushButton::clicked, this, &QDialog::reject);
    connect(sg, &QTableWidget::cellChanged, this, &TfrmTBImportTabelle::cellChanged);
}

bool TfrmTBImportTabelle::Execute()
{
    colKuerzel = 0;
    colBereich = 1;
    colText = 2;
    colWertung = 3;
    sg->setCurrentCell(0, 0);
    return exec() == QDialog::Accepted;
}

void TfrmTBImportTabelle::Schnelleingabe(QWidget *parent)
{
    TfrmTBImportTabelle dlg(parent);
    dlg.Execute();
}

void TfrmTBImportTabelle::FindSpalten()
{
    for (int c = 0; c < sg->columnCount(); ++c) {
        const QTableWidgetItem *h = sg->horizontalHeaderItem(c);
        const QString title = h ? h->text() : QString();
        if (title == kHeaders[0])
            colKuerzel = c;
        else if (title == kHeaders[1])
            colBereich = c;
        else if (title == kHeaders[2])
            colText = c;
        else if (title == kHeaders[3])
            colWertung = c;
    }
}

QString TfrmTBImportTabelle::ConvertTextvariablen(const QString &text)
{
    QString t = text;
    t.replace(QStringLiteral("[Vorname]"), QStringLiteral("<Schülervorname>"));
    t.replace(QStringLiteral("[Nachname]"), QStringLiteral("<Schülername>"));
    t.replace(QStringLiteral("[Name]"), QStringLiteral("<Schülername>"));
    t.replace(QStringLiteral("[Folgeklasse]"), QStringLiteral("<SchülerNeueStufe>"));
    t.replace(QStringLiteral("[Wiederbeginn]"), QStringLiteral("<Konferenzdatum>"));
    t.replace(QLatin1Char('['), QLatin1Char('<'));
    t.replace(QLatin1Char(']'), QLatin1Char('>'));
    return t;
}

QList<QStringList> TfrmTBImportTabelle::clipboardTable(const QMimeData &data)
{
    if (data.hasText() && !data.text().isEmpty())
        return parseTabText(kv::importedPlainText(data));
    if (data.hasHtml())
        return parseHtmlTable(data.html());
    return {};
}

QString TfrmTBImportTabelle::cell(int row, int column) const
{
    const QTableWidgetItem *item = sg->item(row, column);
    return item ? item->text() : QString();
}

void TfrmTBImportTabelle::setCell(int row, int column, const QString &text)
{
    if (QTableWidgetItem *item = sg->item(row, column))
        item->setText(text);
    else
        sg->setItem(row, column, new QTableWidgetItem(text));
}

void TfrmTBImportTabelle::cellChanged(int row, int column)
{
    if (m_filling)
        return;
    // The code and area columns by their own numbers: a column dragged elsewhere keeps its number, so a moved
    // "Text" column never takes the code's or the area's place.
    const int first = 0;
    const int second = 1;
    const QString value = cell(row, column);
    m_filling = true;
    if (column == second)
        LastBereich = value;
    else if (column == first && !value.isEmpty() && !LastBereich.isEmpty())
        setCell(row, second, LastBereich);
    m_filling = false;
}

void TfrmTBImportTabelle::btUebernehmenClick()
{
    kv::TaskDialog question;
    question.title = QStringLiteral("Textbausteinimport");
    question.icon = kv::DialogIcon::Warning;
    question.instruction = QStringLiteral("Texbausteine übernehmen?");
    question.content = QStringLiteral("Die in dieser Tabelle eingetragenen Textbausteine werden in die eigene "
                                      "Textbausteinsammlung übernommen.<br><br>Falls Bausteine mit gleichem Kürzel "
                                      "darin bereits vorhanden sind, werden diese aktualisiert. Neue Bausteine werden "
                                      "zusätzlich eingefügt.");
    question.buttons = {{100, QStringLiteral("Übernehmen")}, {101, QStringLiteral("Abbrechen")}};
    question.defaultButton = 101;
    if (kv::ui().taskDialog(question) != 100)
        return;
    FindSpalten();
    TKVTextbausteine &tb = Textbausteine();
    for (int row = 0; row < sg->rowCount(); ++row) {
        const QString code = cell(row, colKuerzel).trimmed();
        const QString area = cell(row, colBereich).trimmed();
        const QString text = TKVTextbaustein::withCrLf(ConvertTextvariablen(cell(row, colText)));
        bool isNumber = false;
        int rating = cell(row, colWertung).trimmed().toInt(&isNumber);
        if (!isNumber)
            rating = 0;
        if (!code.isEmpty() && !text.isEmpty())
            tb.AddBaustein(code, text, area, rating);
    }
}

void TfrmTBImportTabelle::btPasteClick()
{
    kv::TaskDialog question;
    question.title = QStringLiteral("Textbausteinimport");
    question.icon = kv::DialogIcon::Warning;
    question.instruction = QStringLiteral("Texbausteine aus der Zwischenablage einfügen?");
    question.content = QStringLiteral(
        "Über diese Funktion lassen sich Textbausteine, die in Tabellenform vorliegen über die "
        "Windows-Zwischenablage aus anderen Programmen übernehmen.Dazu müssen Sie die anderen Bausteine in einem "
        "Tabellenkalkulationsprogramm öffnen, dort alle Bausteine markieren und in die Zwischenablabe kopieren.Nach "
        "Klick auf \"Einfügen\" werden sie an dieser Stellen aus der Zwischenablage übernommen.<br><br>Die "
        "Reihenfolge und Anzahl der Tabellenspalten muss in beiden Programmen übereinstimmen.Die Spaltenreihenfolge "
        "können Sie im Schnelleingabefenster durch Verschieben mit gedrückter Maustaste ändern.");
    question.buttons = {{100, QStringLiteral("Inhalt aus Zwischenablage übernehmen")},
                        {101, QStringLiteral("Abbrechen")}};
    question.defaultButton = 101;
    if (kv::ui().taskDialog(question) != 100)
        return;
    FindSpalten();
    const QMimeData *data = QApplication::clipboard()->mimeData();
    if (data)
        pasteTable(clipboardTable(*data));
}

void TfrmTBImportTabelle::pasteTable(const QList<QStringList> &table)
{
    QHeaderView *header = sg->horizontalHeader();
    const int startRow = qMax(0, sg->currentRow());
    const int startPlace = qMax(0, header->visualIndex(qMax(0, sg->currentColumn())));
    m_filling = true;
    for (int r = 0; r < table.size(); ++r) {
        const int row = startRow + r;
        if (row >= sg->rowCount())
            sg->setRowCount(row + 1);
        const QStringList &cells = table.at(r);
        for (int c = 0; c < cells.size() && startPlace + c < sg->columnCount(); ++c)
            setCell(row, header->logicalIndex(startPlace + c), cells.at(c));
    }
    for (int row = 0; row < sg->rowCount(); ++row)
        if (!cell(row, colText).isEmpty())
            setCell(row, colText, ConvertTextvariablen(cell(row, colText)));
    m_filling = false;
    sg->resizeRowsToContents();
}

void TfrmTBImportTabelle::pmnuBereichAlleClick()
{
    FindSpalten();
    const QString area = cell(0, colBereich);
    kv::TaskDialog question;
    question.title = QStringLiteral("Textbausteineingabe");
    question.icon = kv::DialogIcon::Warning;
    question.instruction = QStringLiteral("Bereich [") + area + QStringLiteral("] für alle eintragen");
    question.content = QStringLiteral("Alle Bausteine werden dem Bereich zugeordnet, der beim 1. Baustein eingetragen "
                                      "ist.");
    question.buttons = {{100, QStringLiteral("Bereich für alle eintragen")}, {101, QStringLiteral("Abbrechen")}};
    question.defaultButton = 101;
    if (kv::ui().taskDialog(question) == 101)
        return;
    m_filling = true;
    for (int row = 0; row < sg->rowCount(); ++row)
        if (!cell(row, colText).isEmpty())
            setCell(row, colBereich, area);
    m_filling = false;
}

void TfrmTBImportTabelle::btHelpClick()
{
    kv::TaskDialog notice;
    notice.title = QStringLiteral("Textbausteineingabe");
    notice.icon = kv::DialogIcon::Information;
    notice.instruction = QStringLiteral("Textbaustein-Schnelleingabe");
    notice.content = QStringLiteral(
        "In diesem Fenster können Sie neue Textbausteine direkt in eine leere Tabelle eintragen und damit die Eingabe "
        "beschleunigen.<br><br>Nach Betätigen der ENTER-Taste springt der Cursor sofort ins nächste Feld.<br><br>Über "
        "die rechte Maustaste lässt sich innerhalb der Tabelle ein Menü mit zusätzlichen Funktionen "
        "einblenden.<br><br>Durch Kopieren und Einfügen über die Windows-Zwischenablage lassen sich Bausteine, die in "
        "Tabellenform vorliegen aus anderen Programmen übernehmen. (z.B. aus Excel-Tabellen)<br><br>Die Reihenfolge "
        "der Tabellenspalten lässt sich durch verschieben bei gedrückter Maustaste verschieben (evtl. notwendig vor "
        "Einfügen)<br><br>Die Spalten \"Kürzel\" und \"Text\" müssen eingetragen werden, alle anderen sind "
        "freiwillig<br><br>Am Ende lassen sich die neuen Bausteine durch Klick auf \"Übernehmen\" in die eigene "
        "Bausteinsammlung übernehmen.");
    notice.standardButtons = kv::ButtonOk;
    kv::ui().taskDialog(notice);
}

bool TfrmTBImportTabelle::eventFilter(QObject *object, QEvent *event)
{
    if (object == sg && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        QHeaderView *header = sg->horizontalHeader();
        const int row = sg->currentRow();
        const int place = header->visualIndex(sg->currentColumn());
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            if (place + 1 < sg->columnCount())
                sg->setCurrentCell(row, header->logicalIndex(place + 1));
            else if (row + 1 < sg->rowCount())
                sg->setCurrentCell(row + 1, header->logicalIndex(0));
            return true;
        }
        if (key->key() == Qt::Key_Down && row == sg->rowCount() - 1) {
            sg->setRowCount(sg->rowCount() + 1);
            sg->setCurrentCell(row + 1, sg->currentColumn());
            return true;
        }
        // Insert puts an empty row above the current one; Ctrl+Del removes the current row (Del alone is for
        // the cell's text, so a slip of the finger never takes a whole row).
        if (key->key() == Qt::Key_Insert && key->modifiers() == Qt::NoModifier) {
            const int at = qMax(0, row);
            sg->insertRow(at);
            sg->setCurrentCell(at, qMax(0, sg->currentColumn()));
            return true;
        }
        if (key->key() == Qt::Key_Delete && key->modifiers() == Qt::ControlModifier && row >= 0) {
            const int column = sg->currentColumn();
            sg->removeRow(row);
            if (sg->rowCount() == 0)
                sg->setRowCount(1);
            sg->setCurrentCell(qMin(row, sg->rowCount() - 1), qMax(0, column));
            return true;
        }
    }
    return QDialog::eventFilter(object, event);
}

} // namespace kv

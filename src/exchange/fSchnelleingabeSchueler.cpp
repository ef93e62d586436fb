#include "exchange/fSchnelleingabeSchueler.h"

#include "base/KVCodec.h"
#include "base/UiService.h"
#include "core/KVProg.h"
#include "core/Kvdate.h"
#include "exchange/QuickPupilEntry.h"

#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QVBoxLayout>

#include <functional>

using namespace kv;
namespace Q = kv::QuickPupilEntry;

namespace {

// Centres class, gender and birth date, normalises gender and birth date when their editor is left, and lets
// Enter move on to the next cell.
class EntryDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        const int c = index.column();
        if (c == Q::Klasse || c == Q::Geschlecht || c == Q::Geburtsdatum)
            option->displayAlignment = Qt::AlignCenter;
    }

    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override
    {
        QStyledItemDelegate::setModelData(editor, model, index);
        const QString text = index.data().toString();
        if (index.column() == Q::Geschlecht)
            model->setData(index, Q::normaliseGender(text));
        else if (index.column() == Q::Geburtsdatum)
            setBirthDate(model, index, text);
    }

    // Told of a typed day no calendar has.
    std::function<void(const QString &)> refuse;

private:
    // A readable date in its long form; an unreadable text leaves the cell empty. A day no calendar has
    // ("31.02.2014") is kept as typed, so nothing typed is lost, and refused.
    void setBirthDate(QAbstractItemModel *model, const QModelIndex &index, const QString &text) const
    {
        const QString typed = text.trimmed();
        if (ImpossibleDateIn(typed).isEmpty()) {
            model->setData(index, Q::normaliseBirthDate(text));
            return;
        }
        if (refuse)
            refuse(typed);
    }

protected:
    bool eventFilter(QObject *editor, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress) {
            const auto *press = static_cast<QKeyEvent *>(event);
            const int key = press->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                auto *w = qobject_cast<QWidget *>(editor);
                Q_EMIT commitData(w);
                Q_EMIT closeEditor(w, QAbstractItemDelegate::EditNextItem);
                return true;
            }
            // Ctrl+Insert and Ctrl+Delete insert and delete rows of the table; a cell's editor, which is nearly
            // always open, would take them as its own copy and delete-word keys.
            auto *table = qobject_cast<QWidget *>(parent());
            if (table && (press->modifiers() & Qt::ControlModifier) &&
                (key == Qt::Key_Insert || key == Qt::Key_Delete)) {
                auto *w = qobject_cast<QWidget *>(editor);
                Q_EMIT commitData(w);
                Q_EMIT closeEditor(w, QAbstractItemDelegate::NoHint);
                QKeyEvent forwarded(QEvent::KeyPress, key, press->modifiers());
                QCoreApplication::sendEvent(table, &forwarded);
                return true;
            }
        }
        return QStyledItemDelegate::eventFilter(editor, event);
    }
};

TaskDialog question(const QString &title, const QString &instruction, const QString &content, const QString &yes)
{
    TaskDialog d;
    d.title = title;
    d.icon = DialogIcon::Warning;
    d.instruction = instruction;
    d.content = content;
    d.buttons = {{100, yes}, {101, QStringLiteral("Abbrechen")}};
    d.defaultButton = 101;
    return d;
}

} // namespace

TfrmSchnelleingabeSchueler::TfrmSchnelleingabeSchueler(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmSchnelleingabeSchueler"));
    setWindowTitle(QStringLiteral(" Schnelleingabe Schülerdaten (Neue Schüler direkt in Tabelle eingeben)"));
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    setMinimumSize(620, 300);
    resize(640, 420);
    auto *layout = new QVBoxLayout(this);
    sg = new QTableWidget(99, Q::ColumnCount, this);
    sg->setObjectName(QStringLiteral("sg"));
    sg->setHorizontalHeaderLabels({QStringLiteral("Klasse"), QStringLiteral("Name"), QStringLiteral("Vorname"),
                                   QStringLiteral("m/w"), QStringLiteral("Geburtsdatum"),
                                   QStringLiteral("Geburtsort")});
    const int widths[] = {48, 164, 109, 38, 94, 131};
    for (int c = 0; c < Q::ColumnCount; ++c)
        sg->setColumnWidth(c, widths[c]);
    sg->horizontalHeader()->setSectionResizeMode(Q::Vorname, QHeaderView::Stretch);
    sg->verticalHeader()->setDefaultSectionSize(sg->fontMetrics().height() + 6);
    auto *delegate = new EntryDelegate(sg);
    delegate->refuse = [this](const QString &typed) { refuseBirthDate(typed); };
    sg->setItemDelegate(delegate);
    sg->setEditTriggers(QAbstractItemView::AllEditTriggers);
    sg->setContextMenuPolicy(Qt::CustomContextMenu);
    sg->installEventFilter(this);
    layout->addWidget(sg);

    auto *bar = new QHBoxLayout;
    btImportClipboard = new QPushButton(QStringLiteral("Einfügen aus Zwischenablage"), this);
    btImportClipboard->setObjectName(QStringLiteral("btImportClipboard"));
    btImportClipboard->setFlat(true);
    btImportClipboard->setToolTip(QStringLiteral("Schülerdaten aus Windows-Zwischenablage einfügen"));
    btImportClipboard->setAutoDefault(false);
    btHelp = new QPushButton(this);
    btHelp->setObjectName(QStringLiteral("btHelp"));
    btHelp->setFlat(true);
    btHelp->setIcon(style()->standardIcon(QStyle::SP_MessageBoxQuestion));
    btHelp->setAutoDefault(false);
    btnOK = new QPushButton(QStringLiteral("Übernehmen"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setToolTip(QStringLiteral("Alle in dieser Tabelle eingetragenen Schüler\nin die eigene Notendatei "
                                     "übernehmen."));
    btnOK->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("Fertig"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setAutoDefault(false);
    bar->addWidget(btImportClipboard);
    bar->addWidget(btHelp);
    bar->addStretch();
    bar->addWidget(btnOK);
    bar->addWidget(btnCancel);
    layout->addLayout(bar);

    pmnuSG = new QMenu(this);
    Bereichfralleeintragen1 = pmnuSG->addAction(QStringLiteral("Klasse 1. Schüler für alle eintragen"));
    pmnuImportClipBoard = pmnuSG->addAction(QStringLiteral("Daten aus Zwischenablage einfügen"));

    connect(sg, &QTableWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { pmnuSG->popup(sg->viewport()->mapToGlobal(pos)); });
    // one spare row below the last one reached, so Enter, Tab and arrow-down always find a row
    connect(sg, &QTableWidget::currentCellChanged, this, [this](int row) {
        if (row == sg->rowCount() - 1)
            sg->insertRow(sg->rowCount());
    });
    connect(btImportClipboard, &QPushButton::clicked, this, &TfrmSchnelleingabeSchueler::btImportClipboardClick);
    connect(pmnuImportClipBoard, &QAction::triggered, this, &TfrmSchnelleingabeSchueler::btImportClipboardClick);
    connect(Bereichfralleeintragen1, &QAction::triggered, this,
            &TfrmSchnelleingabeSchueler::Bereichfralleeintragen1Click);
    connect(btHelp, &QPushButton::clicked, this, &TfrmSchnelleingabeSchueler::btHelpClick);
    connect(btnOK, &QPushButton::clicked, this, &TfrmSchnelleingabeSchueler::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmSchnelleingabeSchueler::Execute(GradeDocument &doc)
{
    m_doc = &doc;
    sg->setCurrentCell(0, 0);
    exec();
    m_doc = nullptr;
}

QList<QStringList> TfrmSchnelleingabeSchueler::rows() const
{
    QList<QStringList> rows;
    for (int r = 0; r < sg->rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < Q::ColumnCount; ++c) {
            const QTableWidgetItem *item = sg->item(r, c);
            cells.append(item ? item->text() : QString());
        }
        rows.append(cells);
    }
    return rows;
}

void TfrmSchnelleingabeSchueler::btImportClipboardClick()
{
    const int answer = ui().taskDialog(question(
        QStringLiteral("Import Schülerdaten"), QStringLiteral("Schülerdaten aus der Zwischenablage einfügen?"),
        QStringLiteral("Über diese Funktion lassen sich Schülerdaten, die in Tabellenform vorliegen über die "
                       "Windows-Zwischenablage aus anderen Programmen übernehmen.Dazu müssen Sie die anderen "
                       "Schülerdaten in einem Tabellenkalkulationsprogramm öffnen, dort alle Schülerdaten markieren "
                       "und in die Zwischenablabe kopieren.Nach Klick auf \"Einfügen\" werden sie an dieser Stellen "
                       "aus der Zwischenablage übernommen.<br><br>Die Reihenfolge und Anzahl der Tabellenspalten muss "
                       "in beiden Programmen übereinstimmen."),
        QStringLiteral("Inhalt aus Zwischenablage übernehmen")));
    if (answer != 100)
        return;
    const QMimeData *data = QApplication::clipboard()->mimeData();
    const QList<QStringList> table = data ? Q::splitTable(importedPlainText(*data)) : QList<QStringList>();
    if (table.isEmpty())
        return;
    const int top = qMax(0, sg->currentRow());
    const int left = qMax(0, sg->currentColumn());
    // a longer table adds rows; columns beyond the last one are cut
    if (top + table.size() > sg->rowCount())
        sg->setRowCount(top + int(table.size()));
    int right = left;
    for (int r = 0; r < table.size(); ++r) {
        for (int c = 0; c < table[r].size() && left + c < Q::ColumnCount; ++c) {
            sg->setItem(top + r, left + c, new QTableWidgetItem(table[r][c]));
            right = qMax(right, left + c);
        }
    }
    sg->clearSelection();
    sg->setRangeSelected(QTableWidgetSelectionRange(top, left, top + int(table.size()) - 1, right), true);
}

void TfrmSchnelleingabeSchueler::Bereichfralleeintragen1Click()
{
    const QTableWidgetItem *first = sg->item(0, Q::Klasse);
    const QString klasse = first ? first->text() : QString();
    const int answer = ui().taskDialog(question(
        QStringLiteral("Schülerdaten"), QStringLiteral("Klasse [") + klasse + QStringLiteral("] für alle eintragen"),
        QStringLiteral("Alle Schüler werden der Klasse zugeordnet, die beim 1. Schüler eingetragen ist."),
        QStringLiteral("Klasse für alle eintragen")));
    if (answer == 101)
        return;
    for (int r = 0; r < sg->rowCount(); ++r) {
        const QTableWidgetItem *name = sg->item(r, Q::Name);
        if (name && !name->text().isEmpty())
            sg->setItem(r, Q::Klasse, new QTableWidgetItem(klasse));
    }
}

void TfrmSchnelleingabeSchueler::btHelpClick()
{
    TaskDialog d;
    d.title = Prog().ProductName;
    d.icon = DialogIcon::Information;
    d.instruction = QStringLiteral("Schnelleingabe Schülerdaten");
    d.content = QStringLiteral(
        "In diesem Fenster können Sie neue Schüler direkt in eine leere Tabelle eintragen und damit die Eingabe "
        "beschleunigen.<br><br>Nach Betätigen der ENTER-Taste springt der Cursor sofort ins nächste Feld.<br><br>"
        "Durch Kopieren und Einfügen über die Windows-Zwischenablage lassen sich Schülerdaten, die in Tabellenform "
        "vorliegen aus anderen Programmen übernehmen. (z.B. aus Excel-Tabellen)<br><br>Über die rechte Maustaste "
        "lässt sich innerhalb der Tabelle ein Menü mit zusätzlichen Funktionen einblenden.<br><br>Am Ende lassen "
        "sich die neuen Schüler durch Klick auf \"Übernehmen\" in die Notendatei übernehmen.");
    d.standardButtons = ButtonOk;
    ui().taskDialog(d);
}

void TfrmSchnelleingabeSchueler::refuseBirthDate(const QString &typed)
{
    // The message waits until the editor is closed: a message box inside the commit would take the focus from the
    // editor and commit it again. A click on "Übernehmen" that closed the editor then finds it pending and does not
    // show it a second time.
    m_refusalPending = true;
    QMetaObject::invokeMethod(
        this,
        [this, typed] {
            m_refusalPending = false;
            ui().messageBox(BirthDateRefusedText(typed), QStringLiteral("Geburtsdatum"), ButtonOk, DialogIcon::Warning);
        },
        Qt::QueuedConnection);
}

void TfrmSchnelleingabeSchueler::btnOKClick()
{
    // A birth date that is no real day ("31.02.2014") was refused when it was typed; it is not transferred either.
    const QList<QStringList> entries = rows();
    for (int r = 0; r < entries.size(); ++r) {
        const QStringList &cells = entries[r];
        if (cells.value(Q::Name).trimmed().isEmpty() || cells.value(Q::Vorname).trimmed().isEmpty())
            continue;
        const QString birth = cells.value(Q::Geburtsdatum).trimmed();
        if (!ImpossibleDateIn(birth).isEmpty()) {
            sg->setCurrentCell(r, Q::Geburtsdatum);
            if (!m_refusalPending)
                ui().messageBox(BirthDateRefusedText(birth), QStringLiteral("Geburtsdatum"), ButtonOk,
                                DialogIcon::Warning);
            return;
        }
    }
    const int answer = ui().taskDialog(question(
        QStringLiteral("Import Schülerdaten"), QStringLiteral("Schülerdaten übernehmen?"),
        QStringLiteral("Die in dieser Tabelle eingetragenen Schülerdaten werden in die eigene Notendatei übernommen."
                       "<br><br>Falls Schüler mit gleichem Namen darin bereits vorhanden sind, werden diese "
                       "aktualisiert. Neue Schüler werden zusätzlich eingefügt."),
        QStringLiteral("Übernehmen")));
    if (answer != 100 || !m_doc)
        return;
    Q::transfer(*m_doc, entries);
}

bool TfrmSchnelleingabeSchueler::eventFilter(QObject *object, QEvent *event)
{
    if (object == sg && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        const int row = sg->currentRow();
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            // Enter moves on like Tab instead of pressing the default button
            const int col = sg->currentColumn();
            if (col + 1 < Q::ColumnCount)
                sg->setCurrentCell(row, col + 1);
            else
                sg->setCurrentCell(row + 1, 0);
            return true;
        }
        if (key->modifiers() & Qt::ControlModifier) {
            if (key->key() == Qt::Key_Insert && row >= 0) {
                sg->insertRow(row);
                return true;
            }
            if (key->key() == Qt::Key_Delete && row >= 0 && sg->rowCount() > 1) {
                sg->removeRow(row);
                return true;
            }
        }
    }
    return QDialog::eventFilter(object, event);
}

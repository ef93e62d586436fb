#include "textmodules/ui/TfrmTBTabelle.h"

#include "base/UiService.h"
#include "core/KVProg.h"
#include "core/KVText.h"
#include "textmodules/TKVTextbausteine.h"
#include "textmodules/TextModuleMessages.h"
#include "textmodules/Zo4Import.h"
#include "textmodules/ui/TfrmBereichRename.h"
#include "textmodules/ui/TfrmTBEditEx.h"
#include "textmodules/ui/TfrmTBImportTabelle.h"
#include "textmodules/ui/TfrmTBSaveFachbereich.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QStandardPaths>
#include <QStatusBar>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QVBoxLayout>

#include <cmath>

namespace kv {

namespace {

constexpr int kMarked = 99;
constexpr int kModuleRole = Qt::UserRole + 1;
constexpr int kMarkRole = Qt::UserRole + 2;

TfrmTBTabelle::HelpHandler &helpHandler()
{
    static TfrmTBTabelle::HelpHandler handler;
    return handler;
}

TfrmTBTabelle::PrintHandler &printHandler()
{
    static TfrmTBTabelle::PrintHandler handler;
    return handler;
}

const QString kMarkHint = QStringLiteral("Hinweis:<br>In der Textbausteintabelle können Sie beliebige Bausteine durch "
                                         "Klick auf den gelben Stern markieren.");

// Draws the yellow star of a marked row at the right edge of the text cell.
class StarDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::paint(painter, option, index);
        if (index.model()->index(index.row(), 2).data(kMarkRole).toInt() != kMarked)
            return;
        const QPointF centre(option.rect.right() - 18 + 8, option.rect.top() + 2 + 8);
        QPainterPath star;
        for (int i = 0; i < 10; ++i) {
            const double radius = (i % 2) ? 3.2 : 7.5;
            const double angle = -M_PI / 2 + i * M_PI / 5;
            const QPointF p(centre.x() + radius * std::cos(angle), centre.y() + radius * std::sin(angle));
            i == 0 ? star.moveTo(p) : star.lineTo(p);
        }
        star.closeSubpath();
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(QPen(QColor(0xB0, 0x80, 0x00), 1));
        painter->setBrush(QColor(0xFF, 0xD8, 0x00));
        painter->drawPath(star);
        painter->restore();
    }
};

QString countText(int n)
{
    // the words carry their own leading blank, as in the page counts of the previews: "4  Textbausteine"
    return kv::CountText(n, QStringLiteral(" Textbaustein"), QStringLiteral(" Textbausteine"));
}

} // namespace

TfrmTBTabelle::TfrmTBTabelle(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TfrmTBTabelle"));
    setWindowTitle(QStringLiteral("Textbausteinsammlung bearbeiten - ") + kv::ui().productName());
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
    resize(980, 640);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    menuBar = new QMenuBar(this);
    layout->setMenuBar(menuBar);

    mnuDatei = menuBar->addMenu(QStringLiteral("&Datei"));
    QMenu *mnuImport = mnuDatei->addMenu(QStringLiteral("Textbausteine importieren"));
    addAction(mnuImport, QStringLiteral("Textbausteine aus Textbausteindatei (*.tbs) einfügen..."),
              &TfrmTBTabelle::mnuImportTbsClick);
    addAction(mnuImport, QStringLiteral("Textbausteine aus Zensoria 4..."), &TfrmTBTabelle::mnuImportZO4Click);
    addAction(mnuImport, QStringLiteral("Textbausteine aus anderen KVX-Programmen"), &TfrmTBTabelle::mnuImportKVXClick);
    addAction(mnuImport, QStringLiteral("Textbausteine aus Windows-Zwischenablage..."),
              &TfrmTBTabelle::mnuSchnelleingabeClick);
    mnuImport->addSeparator();
    addAction(mnuImport, QStringLiteral("Download aus Internet..."), &TfrmTBTabelle::mnuDownloadClick);
    addAction(mnuDatei, QStringLiteral("Textbausteine exportieren...."), &TfrmTBTabelle::mnuExportClick);
    mnuDatei->addSeparator();
    addAction(mnuDatei, QStringLiteral("Textbausteine-Schnelleingabe..."), &TfrmTBTabelle::mnuSchnelleingabeClick);
    mnuDatei->addSeparator();
    addAction(mnuDatei, QStringLiteral("Fachbereich umbenennen..."), &TfrmTBTabelle::mnuRenameBereichClick);
    addAction(mnuDatei, QStringLiteral("Textbausteine anderen Fachbereich verschieben..."),
              &TfrmTBTabelle::mnuMoveMarkedClick);
    mnuLoeschen = mnuDatei->addMenu(QStringLiteral("Textbausteine löschen"));
    addAction(mnuLoeschen, QStringLiteral("Alle Textbausteine löschen"), &TfrmTBTabelle::mnuDeleteAllClick);
    addAction(mnuLoeschen, QStringLiteral("Alle mit gelbem Stern markierten Bausteine löschen"),
              &TfrmTBTabelle::mnuDeleteMarkedClick);
    mnuDeleteBereich = addAction(mnuLoeschen, QStringLiteral("Textbausteine des ausgewählten Fachbereichs löschen"),
                                 &TfrmTBTabelle::mnuDeleteBereichClick);
    connect(mnuLoeschen, &QMenu::aboutToShow, this,
            [this] { mnuDeleteBereich->setEnabled(cbBereich->currentIndex() > 0); });
    mnuDatei->addSeparator();
    mnuPrint = addAction(mnuDatei, QStringLiteral("Textbausteinliste drucken..."), &TfrmTBTabelle::mnuPrintClick);
    mnuDatei->addSeparator();
    addAction(mnuDatei, QStringLiteral("Speichern"), &TfrmTBTabelle::mnuSaveClick);
    QAction *close = mnuDatei->addAction(QStringLiteral("Speichern und Beenden"));
    connect(close, &QAction::triggered, this, &QDialog::accept);

    QMenu *mnuBearbeiten = menuBar->addMenu(QStringLiteral("&Bearbeiten"));
    acTBInsert =
        addAction(mnuBearbeiten, QStringLiteral("Neuen Textbaustein einfügen"), &TfrmTBTabelle::acTBInsertExecute);
    acTBEdit = addAction(mnuBearbeiten, QStringLiteral("Textbaustein bearbeiten"), &TfrmTBTabelle::acTBEditExecute);
    acTBCopy = addAction(mnuBearbeiten, QStringLiteral("Textbaustein kopieren"), &TfrmTBTabelle::acTBCopyExecute);
    acTBDelete = mnuBearbeiten->addAction(QStringLiteral("Textbaustein löschen"));
    acTBDelete->setShortcut(QKeySequence(Qt::Key_Delete));
    connect(acTBDelete, &QAction::triggered, this, [this] { acTBDeleteExecute(); });
    QAction *help = menuBar->addAction(QStringLiteral("Hilfe"));
    help->setShortcut(QKeySequence(Qt::Key_F1));
    connect(help, &QAction::triggered, this, &TfrmTBTabelle::mnuHelpClick);

    // The top panel: the buttons at the left, the two filters at the right edge.
    auto *top = new QHBoxLayout;
    top->setContentsMargins(5, 5, 5, 5);
    auto button = [this, top](const QString &text, const char *name) {
        auto *b = new QPushButton(text, this);
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoDefault(false);
        b->setFocusPolicy(Qt::NoFocus);
        top->addWidget(b);
        return b;
    };
    btTBNew = button(QStringLiteral(" Neu"), "btTBNew");
    btTBEdit = button(QStringLiteral(" Bearbeiten"), "btTBEdit");
    btTBCopy = button(QStringLiteral(" Kopieren"), "btTBCopy");
    btTBDelete = button(QStringLiteral(" Löschen"), "btTBDelete");
    btTBDelete->setToolTip(QStringLiteral("Textbaustein löschen (ohne Rückfrage bei gedrückter Strg-Taste)"));
    btTBMarkieren = button(QStringLiteral(" Markieren"), "btTBMarkieren");
    btTBMarkieren->setToolTip(QStringLiteral("Textbaustein mit gelbem Stern markieren oder Markierung entfernen"));
    btTBSchnelleingabe = button(QStringLiteral(" Schnelleingabe"), "btTBSchnelleingabe");
    btPrint = button(QStringLiteral(" Drucken"), "btPrint");
    top->addStretch();
    top->addWidget(new QLabel(QStringLiteral("Fachbereich "), this));
    cbBereich = new QComboBox(this);
    cbBereich->setObjectName(QStringLiteral("cbBereich"));
    cbBereich->setMinimumWidth(130);
    cbBereich->setToolTip(QStringLiteral("Filter: Fachbereich"));
    top->addWidget(cbBereich);
    top->addSpacing(5);
    cbTBWertung = new QComboBox(this);
    cbTBWertung->setObjectName(QStringLiteral("cbTBWertung"));
    for (int i = 0; i <= 9; ++i)
        cbTBWertung->addItem(QString::number(i));
    cbTBWertung->setToolTip(QStringLiteral("Filter: Wertungsstufe (0 = alle)"));
    top->addWidget(cbTBWertung);
    layout->addLayout(top);

    sgTB = new QTableWidget(0, 3, this);
    sgTB->setObjectName(QStringLiteral("sgTB"));
    sgTB->setHorizontalHeaderLabels({QStringLiteral("Kürzel"), QStringLiteral("Text"), QStringLiteral("Bereich")});
    sgTB->setSelectionBehavior(QAbstractItemView::SelectRows);
    sgTB->setSelectionMode(QAbstractItemView::SingleSelection);
    sgTB->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Tab goes on to the next control; walking the cells would step the chosen row at the end of each row.
    sgTB->setTabKeyNavigation(false);
    sgTB->setWordWrap(true);
    sgTB->verticalHeader()->hide();
    sgTB->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    sgTB->setItemDelegateForColumn(1, new StarDelegate(sgTB));
    sgTB->setContextMenuPolicy(Qt::ActionsContextMenu);
    sgTB->addActions({acTBInsert, acTBEdit, acTBCopy, acTBDelete});
    sgTB->installEventFilter(this);
    layout->addWidget(sgTB, 1);

    statusBar = new QStatusBar(this);
    statusBar->setSizeGripEnabled(true);
    lbStatus = new QLabel(statusBar);
    lbStatus->setObjectName(QStringLiteral("lbStatus"));
    statusBar->addWidget(lbStatus, 1);
    layout->addWidget(statusBar);

    connect(btTBNew, &QPushButton::clicked, this, &TfrmTBTabelle::acTBInsertExecute);
    connect(btTBEdit, &QPushButton::clicked, this, &TfrmTBTabelle::acTBEditExecute);
    connect(btTBCopy, &QPushButton::clicked, this, &TfrmTBTabelle::acTBCopyExecute);
    connect(btTBDelete, &QPushButton::clicked, this,
            [this] { acTBDeleteExecute(QApplication::keyboardModifiers() & Qt::ControlModifier); });
    connect(btTBMarkieren, &QPushButton::clicked, this, &TfrmTBTabelle::btTBMarkierenClick);
    connect(btTBSchnelleingabe, &QPushButton::clicked, this, &TfrmTBTabelle::mnuSchnelleingabeClick);
    connect(btPrint, &QPushButton::clicked, this, &TfrmTBTabelle::mnuPrintClick);
    connect(sgTB, &QTableWidget::cellDoubleClicked, this, [this] { acTBEditExecute(); });
    connect(cbBereich, &QComboBox::activated, this, &TfrmTBTabelle::cbBereichSelect);
    connect(cbTBWertung, &QComboBox::activated, this, &TfrmTBTabelle::cbTBWertungSelect);
}

QAction *TfrmTBTabelle::addAction(QMenu *menu, const QString &text, void (TfrmTBTabelle::*slot)())
{
    QAction *a = menu->addAction(text);
    connect(a, &QAction::triggered, this, slot);
    return a;
}

void TfrmTBTabelle::setHelpHandler(HelpHandler handler)
{
    helpHandler() = std::move(handler);
}

void TfrmTBTabelle::setPrintHandler(PrintHandler handler)
{
    printHandler() = std::move(handler);
}

bool TfrmTBTabelle::allowed() const
{
    return kv::Prog().CheckAdminPassword();
}

bool TfrmTBTabelle::Execute()
{
    TKVTextbausteine &tb = Textbausteine();
    TextModuleMessages::show(tb.LoadFromFile());
    tb.SortBausteine();
    FillGrid();
    return exec() == QDialog::Accepted;
}

void TfrmTBTabelle::EditSammlung(QWidget *parent, const QRect &bounds)
{
    TfrmTBTabelle dlg(parent);
    if (bounds.isValid())
        dlg.setGeometry(bounds);
    dlg.Execute();
    TKVTextbausteine &tb = Textbausteine();
    tb.SortBausteine();
    const TextModuleFileResult saved = tb.SaveToFile();
    if (!saved.ok && saved.messages.isEmpty())
        kv::ui().messageBox(QStringLiteral("Textbausteine konnten nicht gespeichert werden. (Textbausteindatei "
                                           "schreibgeschützt oder nicht freigegeben)"),
                            QString(), kv::ButtonOk, kv::DialogIcon::Error);
    else
        TextModuleMessages::show(saved);
}

QString TfrmTBTabelle::areaCell(const TKVTextbaustein &m)
{
    return m.Wertung == 0 ? m.Bereich : m.Bereich + QLatin1Char('.') + QString::number(m.Wertung);
}

void TfrmTBTabelle::FillGrid()
{
    TKVTextbausteine &tb = Textbausteine();
    sgTB->setRowCount(0);
    if (tb.BereichFilter == QLatin1String("<alle>"))
        tb.BereichFilter.clear();
    tb.SortBausteine();
    const int rating = tb.WertungFilter >= 1 && tb.WertungFilter <= 9 ? tb.WertungFilter : 0;
    const std::vector<int> listed = tb.filteredIndexes(tb.BereichFilter, rating);
    sgTB->setRowCount(int(listed.size()));
    int row = 0;
    for (int index : listed) {
        TKVTextbaustein *m = tb.at(index);
        auto *code = new QTableWidgetItem(m->Kuerzel);
        code->setData(kModuleRole, QVariant::fromValue<void *>(m));
        sgTB->setItem(row, 0, code);
        sgTB->setItem(row, 1, new QTableWidgetItem(m->Text));
        auto *area = new QTableWidgetItem(areaCell(*m));
        area->setTextAlignment(Qt::AlignCenter);
        area->setData(kMarkRole, m->Markiert ? kMarked : 0);
        sgTB->setItem(row, 2, area);
        ++row;
    }
    const bool any = !listed.empty();
    acTBEdit->setEnabled(any);
    acTBDelete->setEnabled(any);
    btTBEdit->setEnabled(any);
    btTBDelete->setEnabled(any);
    btTBCopy->setEnabled(any);
    acTBCopy->setEnabled(any);
    btTBMarkieren->setEnabled(any);
    const bool canPrint = any && bool(printHandler());
    btPrint->setEnabled(canPrint);
    mnuPrint->setEnabled(canPrint);
    if (any)
        sgTB->selectRow(0);
    sgTB->setFocus();
    FillBereiche();
    cbTBWertung->setCurrentIndex(qBound(0, tb.WertungFilter, 9));
    lbStatus->setText(countText(int(listed.size())));
    fitRows();
}

void TfrmTBTabelle::fitRows()
{
    kv::BusyCursor busy;
    sgTB->resizeColumnToContents(0);
    sgTB->resizeColumnToContents(2);
    sgTB->setColumnWidth(0, qMax(sgTB->columnWidth(0), 70));
    sgTB->setColumnWidth(2, qMax(sgTB->columnWidth(2), 70));
    sgTB->resizeRowsToContents();
}

void TfrmTBTabelle::FillBereiche()
{
    const TKVTextbausteine &tb = Textbausteine();
    cbBereich->clear();
    cbBereich->addItem(QStringLiteral("<alle>"));
    cbBereich->addItems(tb.Bereiche);
    QPalette pal = cbBereich->palette();
    if (tb.BereichFilter.isEmpty()) {
        cbBereich->setCurrentIndex(0);
        pal.setColor(QPalette::ButtonText, Qt::black);
        pal.setColor(QPalette::Text, Qt::black);
    } else {
        const int found = cbBereich->findText(tb.BereichFilter, Qt::MatchFixedString);
        cbBereich->setCurrentIndex(found < 0 ? 0 : found);
        pal.setColor(QPalette::ButtonText, Qt::red);
        pal.setColor(QPalette::Text, Qt::red);
    }
    cbBereich->setPalette(pal);
}

void TfrmTBTabelle::cbBereichSelect()
{
    const QString text = cbBereich->currentText();
    Textbausteine().BereichFilter = text == QLatin1String("<alle>") ? QString() : text;
    FillGrid();
}

void TfrmTBTabelle::cbTBWertungSelect()
{
    Textbausteine().WertungFilter = cbTBWertung->currentIndex();
    FillGrid();
}

TKVTextbaustein *TfrmTBTabelle::rowModule(int row) const
{
    if (row < 0 || row >= sgTB->rowCount() || !sgTB->item(row, 0))
        return nullptr;
    return static_cast<TKVTextbaustein *>(sgTB->item(row, 0)->data(kModuleRole).value<void *>());
}

bool TfrmTBTabelle::rowMarked(int row) const
{
    return row >= 0 && row < sgTB->rowCount() && sgTB->item(row, 2) &&
           sgTB->item(row, 2)->data(kMarkRole).toInt() == kMarked;
}

TKVTextbaustein *TfrmTBTabelle::selectedModule() const
{
    const int row = sgTB->currentRow();
    if (row < 0 || row >= sgTB->rowCount() || !sgTB->item(row, 0))
        return nullptr;
    // Found by the code, as the row shows it.
    const TKVTextbausteine &tb = Textbausteine();
    const int index = tb.IndexOfKuerzel(sgTB->item(row, 0)->text());
    return index < 0 ? nullptr : tb.at(index);
}

// --- module commands -------------------------------------------------------------------------------

void TfrmTBTabelle::acTBInsertExecute()
{
    if (!allowed())
        return;
    const TKVTextbausteine &tb = Textbausteine();
    if (TfrmTBEditEx::NewBaustein(this, QString(), QString(), tb.BereichFilter, cbTBWertung->currentIndex(), false))
        FillGrid();
}

void TfrmTBTabelle::acTBCopyExecute()
{
    TKVTextbaustein *m = selectedModule();
    if (!m || !allowed())
        return;
    const TKVTextbaustein copy = *m;
    if (TfrmTBEditEx::NewBaustein(this, QString(), copy.Text, copy.Bereich, copy.Wertung, false))
        FillGrid();
}

void TfrmTBTabelle::acTBEditExecute()
{
    TKVTextbaustein *m = selectedModule();
    if (!m || !allowed())
        return;
    TKVTextbausteine &tb = Textbausteine();
    const int row = sgTB->currentRow();
    if (!TfrmTBEditEx::EditBaustein(this, tb.indexOf(m)))
        return;
    // The row is rewritten where it stands; the table is sorted again only by the next refill.
    sgTB->item(row, 0)->setText(m->Kuerzel);
    sgTB->item(row, 1)->setText(m->Text);
    sgTB->item(row, 2)->setText(areaCell(*m));
    sgTB->resizeRowToContents(row);
    FillBereiche();
}

void TfrmTBTabelle::acTBDeleteExecute(bool withoutQuestion)
{
    // the row's own module: with two modules of one code, the one the teacher chose is deleted
    TKVTextbaustein *m = rowModule(sgTB->currentRow());
    if (!m || !allowed())
        return;
    TKVTextbausteine &tb = Textbausteine();
    tb.Aktuell = m;
    if (!withoutQuestion) {
        const int answer = kv::ui().messageBox(
            QStringLiteral("Möchten Sie den Baustein \"") + m->Kuerzel + QStringLiteral("\" wirklich löschen?"),
            QStringLiteral("Textbausteine"), kv::ButtonYes | kv::ButtonNo, kv::DialogIcon::Question, true);
        if (answer != kv::ResultYes) {
            FillGrid();
            return;
        }
    }
    const int index = tb.indexOf(m);
    if (index >= 0)
        tb.removeAt(index);
    tb.UpdateBereiche();
    FillGrid();
}

void TfrmTBTabelle::btTBMarkierenClick()
{
    const int row = sgTB->currentRow();
    TKVTextbaustein *m = rowModule(row);
    if (!m)
        return;
    m->Markiert = !m->Markiert;
    sgTB->item(row, 2)->setData(kMarkRole, m->Markiert ? kMarked : 0);
    sgTB->viewport()->update();
}

// --- areas and bulk commands -----------------------------------------------------------------------

void TfrmTBTabelle::mnuRenameBereichClick()
{
    if (!allowed())
        return;
    TKVTextbausteine &tb = Textbausteine();
    TfrmBereichRename dlg(this);
    if (dlg.Execute(cbBereich->currentText()) && !dlg.BereichNeu.isEmpty()) {
        tb.RenameBereich(dlg.BereichAlt, dlg.BereichNeu);
        // The table showed the area that was renamed: it goes on showing those modules, under their new name,
        // instead of an empty list under "<alle>".
        if (!tb.BereichFilter.isEmpty() && tb.BereichFilter == dlg.BereichAlt)
            tb.BereichFilter = dlg.BereichNeu;
    }
    tb.UpdateBereiche();
    TextModuleFileResult saved = tb.SaveToFile();
    saved.reportFailure(false);
    TextModuleMessages::show(saved);
    tb.SortBausteine();
    FillGrid();
}

void TfrmTBTabelle::mnuMoveMarkedClick()
{
    if (!allowed())
        return;
    kv::TaskDialog question;
    question.icon = kv::DialogIcon::Question;
    question.instruction = QStringLiteral("Textbausteine in anderen Fachbereich verschieben?");
    question.content = QStringLiteral("<b>Möchten Sie alle mit einem gelben Stern markierten Bausteine einem anderen "
                                      "Fachbereich zuordnen?</b><br><br>") +
                       kMarkHint;
    question.buttons = {{100, QStringLiteral("Markierte Textbausteine verschieben")},
                        {101, QStringLiteral("Abbrechen")}};
    question.defaultButton = 101;
    if (kv::ui().taskDialog(question) != 100)
        return;
    QString area;
    if (!kv::ui().inputText(QStringLiteral("Textbausteine in anderen Fachbereich verschieben"),
                            QStringLiteral("Neuer Fachbereich (Kürzel)"), area) ||
        area.isEmpty())
        return;
    TKVTextbausteine &tb = Textbausteine();
    for (int row = 0; row < sgTB->rowCount(); ++row) {
        if (!rowMarked(row))
            continue;
        const int index = tb.IndexOfKuerzel(sgTB->item(row, 0)->text());
        if (index >= 0)
            tb.at(index)->Bereich = area;
    }
    tb.BereichFilter = area;
    tb.UpdateBereiche();
    FillGrid();
}

void TfrmTBTabelle::mnuDeleteMarkedClick()
{
    if (!allowed())
        return;
    kv::TaskDialog question;
    question.icon = kv::DialogIcon::Warning;
    question.instruction = QStringLiteral("Markierte Textbausteine löschen?");
    question.content = QStringLiteral("<b>Möchten Sie alle mit einem gelben Stern markierten Bausteine "
                                      "löschen?</b><br><br>") +
                       kMarkHint;
    question.buttons = {{100, QStringLiteral("Textbausteine löschen")}, {101, QStringLiteral("Abbrechen")}};
    question.defaultButton = 101;
    if (kv::ui().taskDialog(question) != 100)
        return;
    TKVTextbausteine &tb = Textbausteine();
    std::vector<TKVTextbaustein *> doomed;
    for (int row = 0; row < sgTB->rowCount(); ++row)
        if (rowMarked(row) && rowModule(row))
            doomed.push_back(rowModule(row));
    for (TKVTextbaustein *m : doomed) {
        const int index = tb.indexOf(m);
        if (index >= 0)
            tb.removeAt(index);
    }
    tb.UpdateBereiche();
    FillGrid();
}

void TfrmTBTabelle::mnuDeleteBereichClick()
{
    if (!allowed())
        return;
    kv::ui().beep();
    const QString area = cbBereich->currentText();
    if (area.isEmpty() || area.compare(QLatin1String("<alle>"), Qt::CaseInsensitive) == 0) {
        mnuDeleteAllClick();
        return;
    }
    kv::TaskDialog question;
    question.icon = kv::DialogIcon::Warning;
    question.instruction = QStringLiteral("Textbausteine des ausgewählten Fachbereichs löschen ?");
    question.content =
        QStringLiteral("Alle Textbausteine des Fachbereichs <B>\"") + area + QStringLiteral("\"</B> werden gelöscht.");
    question.buttons = {{100, QStringLiteral("Textbausteine löschen")}, {101, QStringLiteral("Abbrechen")}};
    question.defaultButton = 101;
    if (kv::ui().taskDialog(question) != 100)
        return;
    TextModuleMessages::show(Textbausteine().DeleteBereich(area));
    FillGrid();
}

void TfrmTBTabelle::mnuDeleteAllClick()
{
    if (!allowed())
        return;
    kv::ui().beep();
    kv::TaskDialog question;
    question.icon = kv::DialogIcon::Warning;
    question.instruction = QStringLiteral("Alle Textbausteine wirklich löschen ?");
    question.content =
        QStringLiteral("Durch Ausführen dieser Funktion wird die komplette Textbausteinsammlung gelöscht.<br><br>Sie "
                       "können danach neue Bausteine eingeben oder über \"Datei>Textbausteine importieren\" Bausteine "
                       "aus einer Textbausteindatei einlesen.<br><br>Wenn Sie die aktuelle Bausteinsammlung erhalten "
                       "möchten, können Sie diese vorher über \"Datei>Textbausteine exportieren\" in eine eigene "
                       "Textbausteindatei speichern.");
    question.buttons = {{100, QStringLiteral("Alle Textbausteine löschen")}, {101, QStringLiteral("Abbrechen")}};
    question.defaultButton = 101;
    if (kv::ui().taskDialog(question) != 100)
        return;
    TKVTextbausteine &tb = Textbausteine();
    tb.clear();
    tb.SortBausteine();
    tb.UpdateBereiche();
    FillGrid();
}

// --- files ------------------------------------------------------------------------------------------

void TfrmTBTabelle::mnuImportTbsClick()
{
    if (!allowed())
        return;
    kv::TaskDialog notice;
    notice.icon = kv::DialogIcon::Information;
    notice.instruction = QStringLiteral("Hinweis: \"Textbausteindatei importieren\"");
    notice.content = QStringLiteral(
        "Mit dieser Funktion können Sie Textbausteine aus einer Textbausteindatei (Dateiendung *.tbs) in die eigene "
        "Bausteinsammlung einfügen. Sie haben dabei zwei Möglichkeiten:<br><br><B>A Textbausteine "
        "hinzufügen:</B><br><br>Die Textbausteine aus der Datei werden zusätzlich zu den bereits vorhandenen in die "
        "eigene Bausteinsammlung eingefügt. Falls Bausteine mit gleichem Kürzel darin bereits vorhanden sind, werden "
        "diese durch die Version aus der Textbausteindatei ersetzt.<br><br><B>B Textbausteine "
        "ersetzen:</B><br><br>Die vorhandenen eigenen Textbausteine werden komplett gelöscht und dann durch die "
        "Bausteine aus der Textbausteindatei ersetzt. Wenn Sie die eigene Bausteinsammlung erhalten möchten, müssen "
        "Sie diese vorher in eine eigene Textbausteindatei speichern.<br><br>Eigene Textbausteindateien lassen sich "
        "über die Funktion \"Textbausteindateine exportieren\" erzeugen.");
    notice.buttons = {{100, QStringLiteral("A Textbausteine hinzufügen")},
                      {101, QStringLiteral("B Textbausteine ersetzen")},
                      {102, QStringLiteral("Abbrechen")}};
    notice.defaultButton = 101;
    const int choice = kv::ui().taskDialog(notice);
    if (choice != 100 && choice != 101)
        return;
    kv::FileDialogRequest request;
    request.title = QStringLiteral("Textbausteindatei laden");
    request.defaultSuffix = QStringLiteral("tbs");
    request.filter = QStringLiteral("Textbausteindatei (*.tbs)|*.tbs");
    request.initialDir = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    const QString file = kv::ui().openFileName(request);
    if (file.isEmpty())
        return;
    TKVTextbausteine &tb = Textbausteine();
    // The import reads only into a collection that has its file; before the first save (no sample collection
    // beside the program) the file is written now, or the teacher's choice would end without a word.
    if (!QFile::exists(tb.FileName)) {
        TextModuleFileResult saved = tb.SaveToFile();
        saved.reportFailure(false);
        if (!TextModuleMessages::show(saved))
            return;
    }
    // Replacing checks the whole file before the collection is emptied.
    TextModuleMessages::show(tb.ImportFromFile(file, true, choice == 101));
    tb.UpdateBereiche();
    tb.WertungFilter = 0;
    FillGrid();
}

void TfrmTBTabelle::mnuImportZO4Click()
{
    if (!allowed())
        return;
    kv::FileDialogRequest request;
    request.title = QStringLiteral("Textbausteindatei ZO4 öffnen");
    request.initialDir = QStringLiteral("c:\\zeugnis\\zdaten");
    request.defaultSuffix = QStringLiteral("*.t*");
    request.filter = QStringLiteral("Textbausteindatei ZO4 (*.t*)|*.t*");
    const QString file = kv::ui().openFileName(request);
    if (file.isEmpty() || !QFile::exists(file))
        return;
    QFile f(file);
    QByteArray bytes;
    if (f.open(QIODevice::ReadOnly))
        bytes = f.read(Zo4Import::MaxBytes + 1);
    addModulesFromOldFile(bytes);
}

void TfrmTBTabelle::addModulesFromOldFile(const QByteArray &bytes)
{
    kv::BusyCursor busy;
    const Zo4Import::Result read = Zo4Import::read(bytes);
    if (!read.ok) {
        kv::ui().messageBox(QStringLiteral("Die ausgewählte Datei enthält keine gültigen Textbausteine."), QString(),
                            kv::ButtonOk, kv::DialogIcon::Error, true);
        return;
    }
    TKVTextbausteine &tb = Textbausteine();
    Zo4Import::addTo(tb, read);
    tb.SortBausteine();
    tb.UpdateBereiche();
    tb.WertungFilter = 0;
    FillGrid();
    QString done = QStringLiteral("Textbausteine wurden hinzugefügt.");
    // A file longer than any module file is read only up to the cap; the teacher learns that the rest is missing.
    if (read.truncated)
        done += QStringLiteral("\r\rDie Datei hat mehr als %1 Zeilen; die Zeilen danach wurden nicht gelesen.")
                    .arg(QLocale(QLocale::German).toString(Zo4Import::MaxLines));
    kv::ui().messageBox(done, QString(), kv::ButtonOk,
                        read.truncated ? kv::DialogIcon::Warning : kv::DialogIcon::Information);
}

void TfrmTBTabelle::mnuImportKVXClick()
{
    kv::TaskDialog notice;
    notice.icon = kv::DialogIcon::Information;
    notice.instruction = QStringLiteral("Textbausteine aus anderen KVX-Programmen");
    notice.content = QStringLiteral(
        "Die Programme der KVX-Familie speichern ihre Textbausteine im selben Dateiformat.<br><br>Um Bausteine "
        "auszutauschen, speichern Sie sie im anderen Programm über <b>Textbausteine exportieren</b> in eine "
        "Textbausteindatei (*.tbs) und lesen diese Datei hier über <b>Textbausteine aus Textbausteindatei (*.tbs) "
        "einfügen</b> ein. Umgekehrt geht es ebenso.");
    notice.standardButtons = kv::ButtonOk;
    kv::ui().taskDialog(notice);
}

void TfrmTBTabelle::mnuDownloadClick()
{
    kv::TaskDialog notice;
    notice.icon = kv::DialogIcon::Information;
    notice.instruction = QStringLiteral("Textbausteine zum Download");
    const QString page = kv::Prog().WebPage.trimmed();
    notice.content =
        QStringLiteral("Textbausteinsammlungen mit Musterbausteinen können Sie auf unserer Internetseite") +
        (page.isEmpty() ? QString() : QStringLiteral(" <b>") + page + QStringLiteral("</b>")) +
        QStringLiteral(" herunterladen.<br><br>Die heruntergeladene Textbausteindatei (*.tbs) lesen "
                       "Sie anschließend über <b>Textbausteine aus Textbausteindatei (*.tbs) "
                       "einfügen</b> ein.");
    notice.standardButtons = kv::ButtonOk;
    kv::ui().taskDialog(notice);
}

void TfrmTBTabelle::mnuExportClick()
{
    TKVTextbausteine &tb = Textbausteine();
    TfrmTBSaveFachbereich dlg(this);
    if (!dlg.Execute(tb.BereichFilter) || dlg.FileName.isEmpty())
        return;
    TextModuleFileResult exported = tb.ExportToFile(dlg.Bereich, dlg.Wertung, dlg.NurMarkierte, dlg.FileName);
    exported.reportFailure(false);
    TextModuleMessages::show(exported);
}

void TfrmTBTabelle::mnuSchnelleingabeClick()
{
    if (!allowed())
        return;
    TfrmTBImportTabelle::Schnelleingabe(this);
    Textbausteine().UpdateBereiche();
    FillGrid();
}

void TfrmTBTabelle::mnuPrintClick()
{
    const QString area = cbBereich->currentText();
    Textbausteine().BereichFilter = area == QLatin1String("<alle>") ? QString() : area;
    if (printHandler())
        printHandler()(this);
}

void TfrmTBTabelle::mnuSaveClick()
{
    TextModuleFileResult saved = Textbausteine().SaveToFile();
    saved.reportFailure(false);
    if (TextModuleMessages::show(saved))
        kv::ui().messageBox(QStringLiteral("Die Textbausteinsammlung wurde gespeichert.\rSie können das "
                                           "Textbausteinfenster jetzt schließen."));
}

void TfrmTBTabelle::mnuHelpClick()
{
    if (helpHandler())
        helpHandler()(QStringLiteral("RFT_InfoTextbausteine"), QStringLiteral(" Hilfe"));
}

void TfrmTBTabelle::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    fitRows();
}

void TfrmTBTabelle::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    fitRows();
}

bool TfrmTBTabelle::eventFilter(QObject *object, QEvent *event)
{
    if (object == sgTB && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        const QString text = key->text();
        if (text.size() == 1 && text.at(0).isDigit() && text.at(0).unicode() < 128) {
            Textbausteine().WertungFilter = text.at(0).digitValue();
            cbTBWertung->setCurrentIndex(Textbausteine().WertungFilter);
            FillGrid();
            return true;
        }
        // Enter is a typed key too: like a letter it edits the chosen module.
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        if ((enter || (!text.isEmpty() && text.at(0).isPrint())) && !(key->modifiers() & Qt::ControlModifier)) {
            acTBEditExecute();
            return true;
        }
    }
    return QDialog::eventFilter(object, event);
}

} // namespace kv

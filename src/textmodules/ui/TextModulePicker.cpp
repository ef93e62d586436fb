#include "textmodules/ui/TextModulePicker.h"

#include "textmodules/TKVTextbausteine.h"

#include <QComboBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTableWidget>
#include <QVBoxLayout>

namespace kv {

namespace {
constexpr int kModuleRole = Qt::UserRole + 1;
}

TextModulePicker::TextModulePicker(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Textbausteine auswählen"));
    auto *layout = new QVBoxLayout(this);
    m_top = new QHBoxLayout;
    m_top->addStretch();
    m_top->addWidget(new QLabel(QStringLiteral("Fachbereich "), this));
    cbBereich = new QComboBox(this);
    cbBereich->setObjectName(QStringLiteral("cbBereich"));
    cbBereich->setMinimumWidth(110);
    cbBereich->installEventFilter(this);
    m_top->addWidget(cbBereich);
    m_top->addSpacing(5);
    layout->addLayout(m_top);

    sgTB = new QTableWidget(0, 4, this);
    sgTB->setObjectName(QStringLiteral("sgTB"));
    sgTB->setHorizontalHeaderLabels(
        {QStringLiteral("M"), QStringLiteral("Kürzel"), QStringLiteral("Text"), QStringLiteral("Bereich")});
    sgTB->verticalHeader()->hide();
    sgTB->setSelectionBehavior(QAbstractItemView::SelectRows);
    sgTB->setSelectionMode(QAbstractItemView::SingleSelection);
    sgTB->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Tab goes on to the next control; walking the cells would step the chosen row at the end of each row.
    sgTB->setTabKeyNavigation(false);
    sgTB->setWordWrap(true);
    sgTB->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
    sgTB->setColumnWidth(0, 30);
    sgTB->setColumnWidth(1, 70);
    sgTB->setColumnWidth(3, 70);
    sgTB->installEventFilter(this);
    layout->addWidget(sgTB, 1);

    m_bottom = new QHBoxLayout;
    btHelp = new QPushButton(QStringLiteral("Hilfe"), this);
    btHelp->setObjectName(QStringLiteral("btHelp"));
    m_bottom->addWidget(btHelp);
    m_bottom->addStretch();
    btOK = new QPushButton(QStringLiteral("Übernehmen"), this);
    btOK->setObjectName(QStringLiteral("btOK"));
    btCancel = new QPushButton(QStringLiteral("Abbrechen"), this);
    btCancel->setObjectName(QStringLiteral("btCancel"));
    m_bottom->addWidget(btOK);
    m_bottom->addWidget(btCancel);
    m_bottom->addSpacing(0);
    for (QPushButton *b : {btHelp, btOK, btCancel})
        b->setAutoDefault(false);
    layout->addLayout(m_bottom);

    connect(cbBereich, &QComboBox::activated, this, &TextModulePicker::areaChosen);
    connect(sgTB, &QTableWidget::cellDoubleClicked, this, [this] { rowChosen(); });
}

QRect &TextModulePicker::PickerBounds()
{
    static QRect bounds;
    return bounds;
}

QRect TextModulePicker::openingBounds(const QRect &screen)
{
    if (PickerBounds().isValid())
        return PickerBounds();
    const int width = qMin(480, screen.width());
    return QRect(screen.right() - 5 - width + 1, screen.top(), width, qMax(200, screen.height() - 100));
}

void TextModulePicker::placeWindow()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    // The window opens maximised; the bounds are what it returns to.
    setWindowState(windowState() & ~Qt::WindowMaximized);
    setGeometry(openingBounds(screen ? screen->availableGeometry() : QRect(0, 0, 1280, 1024)));
    setWindowState(windowState() | Qt::WindowMaximized);
}

void TextModulePicker::rememberBounds()
{
    PickerBounds() = isMaximized() ? normalGeometry() : geometry();
}

void TextModulePicker::FillGrid()
{
    TKVTextbausteine &tb = Textbausteine();
    sgTB->setRowCount(0);
    if (tb.BereichFilter == QLatin1String("<alle>"))
        tb.BereichFilter.clear();
    const std::vector<int> listed = tb.filteredIndexes(tb.BereichFilter, tb.WertungFilter);
    sgTB->setRowCount(int(listed.size()));
    int row = 0;
    for (int index : listed) {
        TKVTextbaustein *m = tb.at(index);
        auto *tick = new QTableWidgetItem;
        tick->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
        tick->setCheckState(Qt::Unchecked);
        tick->setData(kModuleRole, QVariant::fromValue<void *>(m));
        sgTB->setItem(row, 0, tick);
        sgTB->setItem(row, 1, new QTableWidgetItem(m->Kuerzel));
        sgTB->setItem(row, 2, new QTableWidgetItem(m->Text));
        auto *area = new QTableWidgetItem(
            m->Wertung == 0 ? m->Bereich : m->Bereich + QLatin1Char('.') + QString::number(m->Wertung));
        area->setTextAlignment(Qt::AlignCenter);
        sgTB->setItem(row, 3, area);
        ++row;
    }
    btOK->setEnabled(!listed.empty());
    // No row is chosen for the teacher: "Übernehmen" takes the ticked modules or the one clicked, never the first
    // one just because it is listed first.
    sgTB->clearSelection();
    sgTB->setFocus();
    fillBereiche();
    showRating(tb.WertungFilter);
    if (m_fitWidths) {
        sgTB->resizeColumnToContents(1);
        sgTB->resizeColumnToContents(3);
    }
    sgTB->resizeRowsToContents();
}

void TextModulePicker::fillBereiche()
{
    const TKVTextbausteine &tb = Textbausteine();
    cbBereich->clear();
    cbBereich->addItem(QStringLiteral("<alle>"));
    cbBereich->addItems(tb.Bereiche);
    QPalette pal = cbBereich->palette();
    QColor colour = Qt::black;
    if (tb.BereichFilter.isEmpty()) {
        cbBereich->setCurrentIndex(0);
    } else {
        int found = cbBereich->findText(tb.BereichFilter, Qt::MatchFixedString);
        if (found < 0) {
            cbBereich->addItem(tb.BereichFilter);
            found = cbBereich->count() - 1;
        }
        cbBereich->setCurrentIndex(found);
        colour = Qt::red;
    }
    pal.setColor(QPalette::ButtonText, colour);
    pal.setColor(QPalette::Text, colour);
    cbBereich->setPalette(pal);
}

void TextModulePicker::areaChosen()
{
    const QString text = cbBereich->currentText();
    Textbausteine().BereichFilter = text == QLatin1String("<alle>") ? QString() : text;
    FillGrid();
}

void TextModulePicker::ratingChanged()
{
    Textbausteine().WertungFilter = shownRating();
    FillGrid();
}

TKVTextbaustein *TextModulePicker::rowModule(int row) const
{
    if (row < 0 || row >= sgTB->rowCount() || !sgTB->item(row, 0))
        return nullptr;
    return static_cast<TKVTextbaustein *>(sgTB->item(row, 0)->data(kModuleRole).value<void *>());
}

bool TextModulePicker::isTicked(int row) const
{
    return row >= 0 && row < sgTB->rowCount() && sgTB->item(row, 0) && sgTB->item(row, 0)->checkState() == Qt::Checked;
}

void TextModulePicker::setTicked(int row, bool ticked)
{
    if (QTableWidgetItem *item = sgTB->item(row, 0))
        item->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
}

void TextModulePicker::untickAll()
{
    for (int row = 0; row < sgTB->rowCount(); ++row)
        setTicked(row, false);
}

QString TextModulePicker::GetSelectedKuerzel() const
{
    QStringList codes;
    for (int row = 0; row < sgTB->rowCount(); ++row) {
        const QString code = sgTB->item(row, 1) ? sgTB->item(row, 1)->text() : QString();
        if (isTicked(row) && !code.isEmpty())
            codes << code;
    }
    return codes.join(QLatin1Char('+'));
}

QString TextModulePicker::chosenKuerzel() const
{
    const QString ticked = GetSelectedKuerzel();
    if (!ticked.isEmpty())
        return ticked;
    // A teacher who clicks one module and then "Übernehmen" means that module, ticked or not.
    const int row = sgTB->currentRow();
    if (row < 0 || !sgTB->selectionModel()->isRowSelected(row, QModelIndex()) || !sgTB->item(row, 1))
        return QString();
    return sgTB->item(row, 1)->text();
}

bool TextModulePicker::eventFilter(QObject *object, QEvent *event)
{
    if (object == sgTB && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            rowChosen();
            return true;
        }
        if (key->key() == Qt::Key_Space && sgTB->currentRow() >= 0) {
            setTicked(sgTB->currentRow(), !isTicked(sgTB->currentRow()));
            return true;
        }
    }
    if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) {
        auto *key = static_cast<QKeyEvent *>(event);
        const bool digit = key->key() >= Qt::Key_0 && key->key() <= Qt::Key_9;
        // A digit belongs to the rating, wherever the focus is: the filter controls neither search nor type it
        // (the spin edit would make "13" of a "1" and a "3" and keep the 1); its release switches the rating.
        if (digit && event->type() == QEvent::KeyRelease) {
            keyReleaseEvent(key);
            return true;
        }
        if (digit && object != sgTB)
            return true;
    }
    return QDialog::eventFilter(object, event);
}

void TextModulePicker::keyReleaseEvent(QKeyEvent *event)
{
    if (event->key() >= Qt::Key_0 && event->key() <= Qt::Key_9) {
        showRating(event->key() - Qt::Key_0);
        ratingChanged();
        return;
    }
    QDialog::keyReleaseEvent(event);
}

void TextModulePicker::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    sgTB->resizeRowsToContents();
}

void TextModulePicker::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    sgTB->resizeRowsToContents();
}

} // namespace kv

#include "wp/view/dialogs/WpTabsDialog.h"

#include "platform/ui/DialogButtons.h"
#include "base/UiService.h"
#include "wp/model/WpAttributes.h"
#include "wp/view/dialogs/WpDialogSupport.h"
#include "wp/view/dialogs/WpLengthSpin.h"

#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>

namespace kv::wp {

using namespace dialogs;

namespace {

const char *kindName(int kind)
{
    switch (kind) {
    case tkRight:
        return "Rechts";
    case tkCenter:
        return "Zentriert";
    case tkDecimal:
        return "Dezimal";
    case tkBarTab:
        return "Vertikale Linie";
    default:
        return "Links";
    }
}

const char *fillName(int fill)
{
    switch (fill) {
    case 0:
        return "Ohne";
    case 1:
        return ".......";
    case 2:
        return "-------";
    case 3:
        return "______";
    default:
        return "Andere";
    }
}

} // namespace

void WpTabsDialog::setTab(std::vector<WpTabStop> &tabs, const WpTabStop &tab)
{
    auto it = std::lower_bound(tabs.begin(), tabs.end(), tab.position,
                               [](const WpTabStop &t, int pos) { return t.position < pos; });
    if (it != tabs.end() && it->position == tab.position)
        *it = tab;
    else
        tabs.insert(it, tab);
}

bool WpTabsDialog::removeTab(std::vector<WpTabStop> &tabs, int position)
{
    auto it = std::find_if(tabs.begin(), tabs.end(), [&](const WpTabStop &t) { return t.position == position; });
    if (it == tabs.end())
        return false;
    tabs.erase(it);
    return true;
}

QString WpTabsDialog::describe(const WpTabStop &tab)
{
    QString s = formatCm(tab.position) + QStringLiteral(" cm  ") + QString::fromUtf8(kindName(tab.kind));
    if (tab.fill != 0)
        s += QStringLiteral("  ") + QString::fromUtf8(fillName(tab.fill));
    return s;
}

WpTabsDialog::WpTabsDialog(const std::vector<WpTabStop> &tabs, const int *defaultTabStop, QWidget *parent)
    : QDialog(parent), m_tabs(tabs)
{
    std::stable_sort(m_tabs.begin(), m_tabs.end(),
                     [](const WpTabStop &a, const WpTabStop &b) { return a.position < b.position; });
    setWindowTitle(QStringLiteral("Tabulatoren"));
    auto *top = new QVBoxLayout(this);
    auto *row = new QHBoxLayout;
    top->addLayout(row);

    auto *left = new QVBoxLayout;
    auto *posLabel = new QLabel(QStringLiteral("&Tabstoppposition:"), this);
    m_position = new QLineEdit(this);
    m_position->setObjectName(QStringLiteral("position"));
    m_position->setPlaceholderText(QStringLiteral("z. B. 2,5"));
    posLabel->setBuddy(m_position);
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("tabs"));
    m_list->setMinimumWidth(200);
    auto *listLabel = new QLabel(QStringLiteral("Tabstopps:"), this);
    left->addWidget(posLabel);
    left->addWidget(m_position);
    left->addWidget(listLabel);
    left->addWidget(m_list, 1);
    row->addLayout(left, 1);

    auto *right = new QVBoxLayout;
    auto *kindBox = new QGroupBox(QStringLiteral("Ausrichtung"), this);
    auto *kl = new QVBoxLayout(kindBox);
    m_kind = new QButtonGroup(this);
    for (int k : {int(tkLeft), int(tkCenter), int(tkRight), int(tkDecimal)}) {
        auto *b = new QRadioButton(QString::fromUtf8(kindName(k)), kindBox);
        b->setObjectName(QStringLiteral("kind%1").arg(k));
        m_kind->addButton(b, k);
        kl->addWidget(b);
    }
    m_kind->button(tkLeft)->setChecked(true);
    right->addWidget(kindBox);
    auto *fillBox = new QGroupBox(QStringLiteral("Füllzeichen"), this);
    auto *fll = new QVBoxLayout(fillBox);
    m_fill = new QButtonGroup(this);
    for (int f = 0; f < FillKinds; ++f) {
        auto *b = new QRadioButton(QString::fromUtf8(fillName(f)), fillBox);
        b->setObjectName(QStringLiteral("fill%1").arg(f));
        m_fill->addButton(b, f);
        fll->addWidget(b);
    }
    m_fill->button(0)->setChecked(true);
    right->addWidget(fillBox);
    right->addStretch(1);
    row->addLayout(right);

    auto *form = new QFormLayout;
    m_default = new WpLengthSpin(WpLengthSpin::Centimetres, 0.1, 20, false, this);
    m_default->setObjectName(QStringLiteral("defaultTab"));
    m_defaultTab = defaultTabStop ? *defaultTabStop : 720;
    m_default->setTwips(m_defaultTab);
    m_default->setEnabled(defaultTabStop != nullptr);
    form->addRow(QStringLiteral("&Standardtabstopps:"), m_default);
    top->addLayout(form);

    auto *actions = new QHBoxLayout;
    auto *setButton = new QPushButton(QStringLiteral("S&etzen"), this);
    auto *removeButton = new QPushButton(QStringLiteral("&Löschen"), this);
    auto *clearButton = new QPushButton(QStringLiteral("&Alle löschen"), this);
    setButton->setAutoDefault(false);
    removeButton->setAutoDefault(false);
    clearButton->setAutoDefault(false);
    actions->addWidget(setButton);
    actions->addWidget(removeButton);
    actions->addWidget(clearButton);
    actions->addStretch(1);
    top->addLayout(actions);
    connect(setButton, &QPushButton::clicked, this, &WpTabsDialog::setTyped);
    connect(removeButton, &QPushButton::clicked, this, &WpTabsDialog::removeSelected);
    connect(clearButton, &QPushButton::clicked, this, &WpTabsDialog::removeAll);
    connect(m_list, &QListWidget::currentRowChanged, this, &WpTabsDialog::showTab);

    auto *buttons = kv::okCancelButtons(this);
    top->addWidget(buttons);

    refresh(-1);
}

void WpTabsDialog::refresh(int selectPosition)
{
    const QSignalBlocker block(m_list);
    m_list->clear();
    int select = -1;
    for (size_t i = 0; i < m_tabs.size(); ++i) {
        m_list->addItem(describe(m_tabs[i]));
        if (m_tabs[i].position == selectPosition)
            select = int(i);
    }
    m_list->setCurrentRow(select);
    // the tab chosen in the list stands in the position field with its alignment and fill, so that a change of
    // them is set by "Setzen" or OK
    showTab(select);
}

void WpTabsDialog::showTab(int row)
{
    if (row < 0 || size_t(row) >= m_tabs.size())
        return;
    const WpTabStop &t = m_tabs[size_t(row)];
    m_position->setText(formatCm(t.position));
    if (auto *b = m_kind->button(t.kind))
        b->setChecked(true);
    if (auto *b = m_fill->button(t.fill))
        b->setChecked(true);
}

bool WpTabsDialog::setTyped()
{
    int twips = 0;
    if (!parseCm(m_position->text(), &twips) || twips < 0 || twips > MaxPosition) {
        ui().messageBox(QStringLiteral("Bitte geben Sie eine Tabstoppposition zwischen 0 und 55 cm ein."),
                        windowTitle());
        m_position->setFocus();
        return false;
    }
    WpTabStop tab;
    tab.position = twips;
    tab.kind = qMax(0, m_kind->checkedId());
    tab.fill = qMax(0, m_fill->checkedId());
    // a tab set again keeps the fill colour it had
    for (const auto &t : m_tabs)
        if (t.position == twips)
            tab.fillColor = t.fillColor;
    setTab(m_tabs, tab);
    refresh(twips);
    return true;
}

void WpTabsDialog::removeSelected()
{
    int twips = 0;
    const int row = m_list->currentRow();
    if (row >= 0 && size_t(row) < m_tabs.size())
        twips = m_tabs[size_t(row)].position;
    else if (!parseCm(m_position->text(), &twips))
        return;
    if (removeTab(m_tabs, twips)) {
        refresh(-1);
        m_position->clear();
    }
}

void WpTabsDialog::removeAll()
{
    m_tabs.clear();
    refresh(-1);
    m_position->clear();
}

int WpTabsDialog::defaultTabStop() const
{
    if (!m_default->isEnabled())
        return m_defaultTab;
    return m_default->twips().value_or(m_defaultTab);
}

void WpTabsDialog::accept()
{
    // the position in the field is set with the alignment and fill chosen, also for a tab already listed
    if (!m_position->text().trimmed().isEmpty() && !setTyped())
        return;
    QDialog::accept();
}

bool WpTabsDialog::edit(QWidget *parent, std::vector<WpTabStop> *tabs, int *defaultTabStop)
{
    WpTabsDialog dialog(tabs ? *tabs : std::vector<WpTabStop>{}, defaultTabStop, parent);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    if (tabs)
        *tabs = dialog.tabs();
    if (defaultTabStop)
        *defaultTabStop = dialog.defaultTabStop();
    return true;
}

} // namespace kv::wp

/*
 * Edits a copy of a page format through a paper combo, width and height spins, orientation radios,
 * six margin spins and a mirror checkbox. The constructor fills the controls before any signal is
 * connected. paperChosen, orientationChosen and sizeEdited then keep combo, sizes and orientation
 * consistent, each setting m_updating around its own writes so the other handlers ignore the
 * signals those writes cause. format() lays the controls over the stored copy, accept() refuses it
 * when check() reports a problem, and edit() runs the dialog modally and writes back only on OK.
 */
#include "wp/view/dialogs/WpPageSetupDialog.h"

#include "platform/ui/DialogButtons.h"
#include "base/UiService.h"
#include "wp/view/dialogs/WpDialogSupport.h"
#include "wp/view/dialogs/WpLengthSpin.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <cstdlib>

namespace kv::wp {

using namespace dialogs;

// Sizes in twips, portrait; the last entry with zero sizes is the custom entry, never compared by
// paperIndex.
const WpPageSetupDialog::Paper WpPageSetupDialog::Papers[] = {
    {"A4 (21 × 29,7 cm)", 11906, 16838},        {"A5 (14,8 × 21 cm)", 8391, 11906},
    {"A3 (29,7 × 42 cm)", 16838, 23811},        {"Letter (21,59 × 27,94 cm)", 12240, 15840},
    {"Legal (21,59 × 35,56 cm)", 12240, 20160}, {"Benutzerdefiniert", 0, 0},
};
const int WpPageSetupDialog::PaperCount = int(std::size(Papers));

namespace {

// A difference of up to 10 twips either way counts as equal, e.g. 11900 against 11906 matches.
constexpr int Tolerance = 10;
constexpr int MinText = 567; // 1 cm

bool near(int a, int b)
{
    return std::abs(a - b) <= Tolerance;
}

} // namespace

int WpPageSetupDialog::paperIndex(int width, int height)
{
    // Testing both orientations maps landscape A4 (16838 × 11906) to index 0 as well; the loop
    // stops before the custom entry, which is the fallback.
    for (int i = 0; i < PaperCount - 1; ++i) {
        const Paper &p = Papers[i];
        if ((near(width, p.width) && near(height, p.height)) || (near(width, p.height) && near(height, p.width)))
            return i;
    }
    return PaperCount - 1;
}

QString WpPageSetupDialog::check(const WpPageFormat &f)
{
    // 1440 twips is the 2,54 cm named in the message.
    if (f.paperWidth < 1440 || f.paperHeight < 1440)
        return QStringLiteral("Das Papier muss mindestens 2,54 cm breit und hoch sein.");
    if (f.marginLeft < 0 || f.marginRight < 0 || f.marginTop < 0 || f.marginBottom < 0)
        return QStringLiteral("Die Ränder dürfen nicht negativ sein.");
    // Negative margins are refused before the space checks. Example: width 11906 with left and
    // right margins of 5700 each leaves 506 twips, below MinText, so the format is refused.
    if (f.paperWidth - f.marginLeft - f.marginRight < MinText)
        return QStringLiteral("Der linke und der rechte Rand lassen zu wenig Platz für den Text.");
    if (f.paperHeight - f.marginTop - f.marginBottom < MinText)
        return QStringLiteral("Der obere und der untere Rand lassen zu wenig Platz für den Text.");
    return {};
}

WpPageSetupDialog::WpPageSetupDialog(const WpPageFormat &format, QWidget *parent) : QDialog(parent), m_format(format)
{
    setWindowTitle(QStringLiteral("Seite einrichten"));
    auto *top = new QVBoxLayout(this);
    // Centimetre spins without an undecided state; object names identify each control.
    auto spin = [&](const char *name, double min, double max) {
        auto *s = new WpLengthSpin(WpLengthSpin::Centimetres, min, max, false, this);
        s->setObjectName(QLatin1String(name));
        return s;
    };

    auto *paperBox = new QGroupBox(QStringLiteral("Papierformat"), this);
    auto *pf = new QFormLayout(paperBox);
    m_paper = new QComboBox(paperBox);
    m_paper->setObjectName(QStringLiteral("paper"));
    for (const Paper &p : Papers)
        m_paper->addItem(QString::fromUtf8(p.name));
    pf->addRow(QStringLiteral("&Format:"), m_paper);
    m_width = spin("paperWidth", 2.54, 100);
    m_height = spin("paperHeight", 2.54, 100);
    pf->addRow(QStringLiteral("&Breite:"), m_width);
    pf->addRow(QStringLiteral("&Höhe:"), m_height);
    auto *orient = new QHBoxLayout;
    m_portrait = new QRadioButton(QStringLiteral("H&ochformat"), paperBox);
    m_portrait->setObjectName(QStringLiteral("portrait"));
    m_landscape = new QRadioButton(QStringLiteral("&Querformat"), paperBox);
    m_landscape->setObjectName(QStringLiteral("landscape"));
    orient->addWidget(m_portrait);
    orient->addWidget(m_landscape);
    orient->addStretch(1);
    pf->addRow(QStringLiteral("Ausrichtung:"), orient);
    top->addWidget(paperBox);

    auto *marginBox = new QGroupBox(QStringLiteral("Ränder"), this);
    auto *mg = new QGridLayout(marginBox);
    m_top = spin("marginTop", 0, 50);
    m_bottom = spin("marginBottom", 0, 50);
    m_left = spin("marginLeft", 0, 50);
    m_right = spin("marginRight", 0, 50);
    m_header = spin("marginHeader", 0, 50);
    m_footer = spin("marginFooter", 0, 50);
    auto addPair = [&](int row, int col, const QString &label, QWidget *w) {
        auto *l = new QLabel(label, marginBox);
        l->setBuddy(w);
        mg->addWidget(l, row, col);
        mg->addWidget(w, row, col + 1);
    };
    addPair(0, 0, QStringLiteral("O&ben:"), m_top);
    addPair(0, 2, QStringLiteral("&Unten:"), m_bottom);
    addPair(1, 0, QStringLiteral("&Links:"), m_left);
    addPair(1, 2, QStringLiteral("&Rechts:"), m_right);
    addPair(2, 0, QStringLiteral("&Kopfzeile:"), m_header);
    addPair(2, 2, QStringLiteral("&Fußzeile:"), m_footer);
    m_mirror = new QCheckBox(QStringLiteral("Ränder &spiegeln (gegenüberliegende Seiten)"), marginBox);
    m_mirror->setObjectName(QStringLiteral("mirror"));
    mg->addWidget(m_mirror, 3, 0, 1, 4);
    mg->setColumnStretch(1, 1);
    mg->setColumnStretch(3, 1);
    top->addWidget(marginBox);

    auto *buttons = kv::okCancelButtons(this);
    top->addWidget(buttons);

    // Loading happens before the connections below, so no handler reacts to these writes.
    m_updating = true;
    // A format counts as landscape when flagged so or when wider than tall.
    const bool landscape = format.landscape || format.paperWidth > format.paperHeight;
    // shown as laid out: a landscape page with the larger width
    const bool swap = landscape == (format.paperWidth < format.paperHeight);
    m_width->setTwips(swap ? format.paperHeight : format.paperWidth);
    m_height->setTwips(swap ? format.paperWidth : format.paperHeight);
    // paperIndex accepts either order, so the unswapped stored sizes suffice.
    m_paper->setCurrentIndex(paperIndex(format.paperWidth, format.paperHeight));
    (landscape ? m_landscape : m_portrait)->setChecked(true);
    m_top->setTwips(format.marginTop);
    m_bottom->setTwips(format.marginBottom);
    m_left->setTwips(format.marginLeft);
    m_right->setTwips(format.marginRight);
    m_header->setTwips(format.marginHeader);
    m_footer->setTwips(format.marginFooter);
    m_mirror->setChecked(format.marginMirror);
    m_updating = false;

    connect(m_paper, &QComboBox::currentIndexChanged, this, &WpPageSetupDialog::paperChosen);
    connect(m_portrait, &QRadioButton::toggled, this, &WpPageSetupDialog::orientationChosen);
    connect(m_width, &QDoubleSpinBox::valueChanged, this, &WpPageSetupDialog::sizeEdited);
    connect(m_height, &QDoubleSpinBox::valueChanged, this, &WpPageSetupDialog::sizeEdited);
}

void WpPageSetupDialog::paperChosen(int index)
{
    // The custom entry and index -1 leave the sizes as they are.
    if (m_updating || index < 0 || index >= PaperCount - 1)
        return;
    const Paper &p = Papers[index];
    const bool landscape = m_landscape->isChecked();
    m_updating = true;
    // Applies the chosen orientation to the named size; m_updating keeps sizeEdited from
    // re-matching the combo or flipping the radios.
    m_width->setTwips(landscape ? p.height : p.width);
    m_height->setTwips(landscape ? p.width : p.height);
    m_updating = false;
}

void WpPageSetupDialog::orientationChosen()
{
    if (m_updating)
        return;
    const int w = m_width->twips().value_or(0);
    const int h = m_height->twips().value_or(0);
    const bool landscape = m_landscape->isChecked();
    // Only swaps when the sizes contradict the chosen orientation; a square page stays unchanged.
    // Connected to m_portrait's toggled only, which fires on both checking and unchecking, so
    // either radio change reaches this.
    if ((landscape && w < h) || (!landscape && w > h)) {
        m_updating = true;
        m_width->setTwips(h);
        m_height->setTwips(w);
        m_updating = false;
    }
}

void WpPageSetupDialog::sizeEdited()
{
    if (m_updating)
        return;
    m_updating = true;
    // Re-matches the combo after each size edit, e.g. typing 29,7 × 21 cm selects A4; the flag
    // stops paperChosen from rewriting the sizes.
    m_paper->setCurrentIndex(paperIndex(m_width->twips().value_or(0), m_height->twips().value_or(0)));
    const int w = m_width->twips().value_or(0);
    const int h = m_height->twips().value_or(0);
    // Equal sizes keep the current radio; otherwise the larger side picks the orientation, and the
    // flag keeps orientationChosen from swapping.
    if (w != h)
        (w > h ? m_landscape : m_portrait)->setChecked(true);
    m_updating = false;
}

WpPageFormat WpPageSetupDialog::format() const
{
    WpPageFormat f = m_format;
    // Paper and margins are always marked defined; Mirror is marked only when the checkbox differs
    // from the original, leaving its defined state alone otherwise.
    f.defined |= WpPageFormat::Paper | WpPageFormat::Margins;
    // value_or keeps the stored value should a spin report no value.
    f.paperWidth = m_width->twips().value_or(f.paperWidth);
    f.paperHeight = m_height->twips().value_or(f.paperHeight);
    f.landscape = m_landscape->isChecked();
    f.marginTop = m_top->twips().value_or(f.marginTop);
    f.marginBottom = m_bottom->twips().value_or(f.marginBottom);
    f.marginLeft = m_left->twips().value_or(f.marginLeft);
    f.marginRight = m_right->twips().value_or(f.marginRight);
    f.marginHeader = m_header->twips().value_or(f.marginHeader);
    f.marginFooter = m_footer->twips().value_or(f.marginFooter);
    if (f.marginMirror != m_mirror->isChecked()) {
        f.marginMirror = m_mirror->isChecked();
        f.defined |= WpPageFormat::Mirror;
    }
    return f;
}

void WpPageSetupDialog::accept()
{
    // Validates the format as it would be returned; on a problem shows it and keeps the dialog
    // open.
    const QString problem = check(format());
    if (!problem.isEmpty()) {
        ui().messageBox(problem, windowTitle());
        return;
    }
    QDialog::accept();
}

bool WpPageSetupDialog::edit(QWidget *parent, WpPageFormat *format)
{
    // A null format returns false without showing anything.
    if (!format)
        return false;
    WpPageSetupDialog dialog(*format, parent);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    *format = dialog.format();
    return true;
}

} // namespace kv::wp

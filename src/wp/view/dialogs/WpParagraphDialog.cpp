/*
 * Converts between a paragraph attribute set, in which attributes may be absent, and
 * WpParagraphValues, where absent means nullopt or PartiallyChecked. The dialog shows values
 * through setValues and reads them back with values(); changes() compares them with fromAttributes
 * of the starting set and emits only attributes whose value differs. Line spacing spans two
 * attributes: a non-zero SpaceBetween (negative for exact, positive for at least) overrides
 * LineHeight, which holds a multiple where 10000 is single. The page-break checkbox exists only
 * when the caller passes a state, and is reported separately.
 */
#include "wp/view/dialogs/WpParagraphDialog.h"

#include "platform/ui/DialogButtons.h"
#include "wp/model/WpAttributes.h"
#include "wp/view/dialogs/WpDialogSupport.h"
#include "wp/view/dialogs/WpLengthSpin.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace kv::wp {

using namespace dialogs;

namespace {

// An absent attribute gives the partial state; a present non-zero value gives checked.
Qt::CheckState flagState(const WpAttributeSet &set, int attr)
{
    if (!set.has(attr))
        return Qt::PartiallyChecked;
    return set.value(attr) != 0 ? Qt::Checked : Qt::Unchecked;
}

} // namespace

WpParagraphValues WpParagraphValues::fromAttributes(const WpAttributeSet &set)
{
    WpParagraphValues v;
    auto opt = [&](int attr) { return set.has(attr) ? std::optional<int>(set.value(attr)) : std::nullopt; };
    v.indentLeft = opt(IndentLeft);
    v.indentRight = opt(IndentRight);
    v.indentFirst = opt(IndentFirst);
    v.spaceBefore = opt(SpaceBefore);
    v.spaceAfter = opt(SpaceAfter);
    // A non-zero SpaceBetween takes precedence: -360 becomes Exactly with 360, 280 becomes AtLeast
    // with 280.
    const int between = set.value(SpaceBetween);
    if (between < 0) {
        v.lineSpacing = Exactly;
        v.lineValue = -between;
    } else if (between > 0) {
        v.lineSpacing = AtLeast;
        v.lineValue = between;
    } else if (set.has(LineHeight)) {
        const int h = set.value(LineHeight);
        if (h <= 0 || h == 10000)
            v.lineSpacing = Single;
        else if (h == 15000)
            v.lineSpacing = OneAndHalf;
        else if (h == 20000)
            v.lineSpacing = Double;
        else {
            v.lineSpacing = Multiple;
            v.lineValue = h;
        }
    } else if (set.has(SpaceBetween)) {
        v.lineSpacing = Single;
    }
    // Only 0..3 is accepted, one per entry of the alignment combo; other values leave alignment
    // undecided.
    if (set.has(Alignment) && set.value(Alignment) >= 0 && set.value(Alignment) <= 3)
        v.alignment = set.value(Alignment);
    v.keepTogether = flagState(set, ParKeep);
    v.keepWithNext = flagState(set, ParKeepN);
    return v;
}

WpAttributeSet WpParagraphDialog::changes(const WpAttributeSet &current, const WpParagraphValues &values)
{
    // Comparing with the starting values means untouched fields produce no attribute.
    const WpParagraphValues cur = WpParagraphValues::fromAttributes(current);
    WpAttributeSet out;
    auto length = [&](int attr, const std::optional<int> &now, const std::optional<int> &was) {
        // An undecided field never writes.
        if (now && now != was)
            out.set(attr, *now);
    };
    length(IndentLeft, values.indentLeft, cur.indentLeft);
    length(IndentRight, values.indentRight, cur.indentRight);
    length(IndentFirst, values.indentFirst, cur.indentFirst);
    length(SpaceBefore, values.spaceBefore, cur.spaceBefore);
    length(SpaceAfter, values.spaceAfter, cur.spaceAfter);
    if (values.lineSpacing) {
        // Only these kinds carry a number, so a differing lineValue under a preset does not count
        // as a change.
        const bool usesValue = *values.lineSpacing == WpParagraphValues::Multiple ||
                               *values.lineSpacing == WpParagraphValues::AtLeast ||
                               *values.lineSpacing == WpParagraphValues::Exactly;
        const bool same = values.lineSpacing == cur.lineSpacing && (!usesValue || values.lineValue == cur.lineValue);
        if (!same) {
            // Both attributes are written together so no stale half stays, e.g. Exactly 360
            // changed to Double writes LineHeight 20000 and SpaceBetween 0.
            int height = 10000;
            int between = 0;
            switch (*values.lineSpacing) {
            case WpParagraphValues::Single:
                break;
            case WpParagraphValues::OneAndHalf:
                height = 15000;
                break;
            case WpParagraphValues::Double:
                height = 20000;
                break;
            case WpParagraphValues::Multiple:
                height = values.lineValue;
                break;
            case WpParagraphValues::AtLeast:
                // At least 1 keeps the sign meaningful; 0 would read back through the LineHeight
                // path instead.
                between = qMax(1, values.lineValue);
                break;
            case WpParagraphValues::Exactly:
                between = -qMax(1, values.lineValue);
                break;
            }
            out.set(LineHeight, height);
            out.set(SpaceBetween, between);
        }
    }
    if (values.alignment && values.alignment != cur.alignment)
        out.set(Alignment, *values.alignment);
    auto flag = [&](int attr, Qt::CheckState now, Qt::CheckState was) {
        // Partially checked means no decision and writes nothing.
        if (now != Qt::PartiallyChecked && now != was)
            out.set(attr, now == Qt::Checked ? 1 : 0);
    };
    flag(ParKeep, values.keepTogether, cur.keepTogether);
    flag(ParKeepN, values.keepWithNext, cur.keepWithNext);
    return out;
}

WpParagraphDialog::WpParagraphDialog(const WpAttributeSet &current, const Qt::CheckState *pageBreak, QWidget *parent)
    : QDialog(parent), m_current(current)
{
    setWindowTitle(QStringLiteral("Absatz"));
    auto *top = new QVBoxLayout(this);

    auto *general = new QGroupBox(QStringLiteral("Allgemein"), this);
    auto *gf = new QFormLayout(general);
    m_alignment = new QComboBox(general);
    m_alignment->setObjectName(QStringLiteral("alignment"));
    m_alignment->addItems(
        {QStringLiteral("Links"), QStringLiteral("Zentriert"), QStringLiteral("Rechts"), QStringLiteral("Blocksatz")});
    gf->addRow(QStringLiteral("&Ausrichtung:"), m_alignment);
    top->addWidget(general);

    auto *indents = new QGroupBox(QStringLiteral("Einzug"), this);
    auto *inf = new QFormLayout(indents);
    auto makeSpin = [&](WpLengthSpin::Unit unit, double min, double max, const char *name) {
        // These spins allow the undecided state because the attribute may be absent; the two line
        // value spins below do not.
        auto *s = new WpLengthSpin(unit, min, max, true, this);
        s->setObjectName(QLatin1String(name));
        return s;
    };
    m_left = makeSpin(WpLengthSpin::Centimetres, -10, 50, "indentLeft");
    m_right = makeSpin(WpLengthSpin::Centimetres, -10, 50, "indentRight");
    m_first = makeSpin(WpLengthSpin::Centimetres, -50, 50, "indentFirst");
    inf->addRow(QStringLiteral("Einzug &links:"), m_left);
    inf->addRow(QStringLiteral("Einzug &rechts:"), m_right);
    inf->addRow(QStringLiteral("&Erste Zeile:"), m_first);
    top->addWidget(indents);

    auto *spacing = new QGroupBox(QStringLiteral("Abstand"), this);
    auto *sf = new QFormLayout(spacing);
    m_before = makeSpin(WpLengthSpin::Points, 0, 1584, "spaceBefore");
    m_after = makeSpin(WpLengthSpin::Points, 0, 1584, "spaceAfter");
    sf->addRow(QStringLiteral("Abstand &vor:"), m_before);
    sf->addRow(QStringLiteral("Abstand &nach:"), m_after);
    auto *lineRow = new QHBoxLayout;
    m_lineSpacing = new QComboBox(spacing);
    m_lineSpacing->setObjectName(QStringLiteral("lineSpacing"));
    m_lineSpacing->addItems({QStringLiteral("Einfach"), QStringLiteral("1,5 Zeilen"), QStringLiteral("Doppelt"),
                             QStringLiteral("Mehrfach"), QStringLiteral("Mindestens"), QStringLiteral("Genau")});
    m_lineValue = new WpLengthSpin(WpLengthSpin::Points, 0.5, 1584, false, spacing);
    m_lineValue->setObjectName(QStringLiteral("lineValue"));
    m_linePercent = new WpLengthSpin(WpLengthSpin::Percent, 10, 1000, false, spacing);
    m_linePercent->setObjectName(QStringLiteral("linePercent"));
    lineRow->addWidget(m_lineSpacing, 1);
    lineRow->addWidget(m_lineValue);
    lineRow->addWidget(m_linePercent);
    auto *lineLabel = new QLabel(QStringLiteral("&Zeilenabstand:"), spacing);
    lineLabel->setBuddy(m_lineSpacing);
    sf->addRow(lineLabel, lineRow);
    top->addWidget(spacing);

    auto *flow = new QGroupBox(QStringLiteral("Textfluss"), this);
    auto *fl = new QVBoxLayout(flow);
    m_keepTogether = new QCheckBox(QStringLiteral("&Diesen Absatz zusammenhalten"), flow);
    m_keepTogether->setObjectName(QStringLiteral("keepTogether"));
    m_keepWithNext = new QCheckBox(QStringLiteral("Nicht vom &nächsten Absatz trennen"), flow);
    m_keepWithNext->setObjectName(QStringLiteral("keepWithNext"));
    fl->addWidget(m_keepTogether);
    fl->addWidget(m_keepWithNext);
    // Created only when the caller passes a state; tristate only when starting partial, so
    // otherwise the user can pick just checked or unchecked.
    if (pageBreak) {
        m_pageBreak = new QCheckBox(QStringLiteral("&Seitenumbruch oberhalb"), flow);
        m_pageBreak->setObjectName(QStringLiteral("pageBreak"));
        m_pageBreak->setTristate(*pageBreak == Qt::PartiallyChecked);
        m_pageBreak->setCheckState(*pageBreak);
        fl->addWidget(m_pageBreak);
    }
    top->addWidget(flow);

    auto *buttons = kv::okCancelButtons(this);
    top->addWidget(buttons);

    // setValues runs before the connection and calls updateLineValue itself to set visibility.
    setValues(WpParagraphValues::fromAttributes(current));
    connect(m_lineSpacing, &QComboBox::currentIndexChanged, this, &WpParagraphDialog::updateLineValue);
}

void WpParagraphDialog::updateLineValue()
{
    // The combo index equals the LineSpacing value. Multiple shows the percent field; other kinds
    // show the point field, enabled only for AtLeast and Exactly, so Double shows it greyed.
    const int i = m_lineSpacing->currentIndex();
    m_linePercent->setVisible(i == WpParagraphValues::Multiple);
    m_lineValue->setVisible(i != WpParagraphValues::Multiple);
    m_lineValue->setEnabled(i == WpParagraphValues::AtLeast || i == WpParagraphValues::Exactly);
}

void WpParagraphDialog::setValues(const WpParagraphValues &v)
{
    m_left->setTwips(v.indentLeft);
    m_right->setTwips(v.indentRight);
    m_first->setTwips(v.indentFirst);
    m_before->setTwips(v.spaceBefore);
    m_after->setTwips(v.spaceAfter);
    // -1 for undecided leaves the combo empty.
    m_lineSpacing->setCurrentIndex(v.lineSpacing ? int(*v.lineSpacing) : -1);
    const bool exact = v.lineSpacing == WpParagraphValues::AtLeast || v.lineSpacing == WpParagraphValues::Exactly;
    // When the current kind carries no number, the fields start at 12 pt and 115 % (11500).
    m_lineValue->setTwips(exact ? v.lineValue : 240); // 12 pt as the starting point
    m_linePercent->setTwips(v.lineSpacing == WpParagraphValues::Multiple ? v.lineValue : 11500);
    m_alignment->setCurrentIndex(v.alignment ? *v.alignment : -1);
    // Like the page-break box, tristate only when starting partial.
    for (auto [box, state] : {std::pair{m_keepTogether, v.keepTogether}, std::pair{m_keepWithNext, v.keepWithNext}}) {
        box->setTristate(state == Qt::PartiallyChecked);
        box->setCheckState(state);
    }
    updateLineValue();
}

WpParagraphValues WpParagraphDialog::values() const
{
    WpParagraphValues v;
    v.indentLeft = m_left->twips();
    v.indentRight = m_right->twips();
    v.indentFirst = m_first->twips();
    v.spaceBefore = m_before->twips();
    v.spaceAfter = m_after->twips();
    const int ls = m_lineSpacing->currentIndex();
    if (ls >= 0) {
        v.lineSpacing = WpParagraphValues::LineSpacing(ls);
        // Multiple reads hundredths from the percent field, e.g. 150 % gives 15000; presets leave
        // lineValue untouched.
        if (ls == WpParagraphValues::Multiple)
            v.lineValue = m_linePercent->twips().value_or(10000);
        else if (ls == WpParagraphValues::AtLeast || ls == WpParagraphValues::Exactly)
            v.lineValue = m_lineValue->twips().value_or(240);
    }
    if (m_alignment->currentIndex() >= 0)
        v.alignment = m_alignment->currentIndex();
    v.keepTogether = m_keepTogether->checkState();
    v.keepWithNext = m_keepWithNext->checkState();
    return v;
}

Qt::CheckState WpParagraphDialog::pageBreak() const
{
    // Without the checkbox the result is PartiallyChecked, i.e. no decision.
    return m_pageBreak ? m_pageBreak->checkState() : Qt::PartiallyChecked;
}

bool WpParagraphDialog::edit(QWidget *parent, const WpAttributeSet &current, WpAttributeSet *changes,
                             Qt::CheckState *pageBreak)
{
    // pageBreak is both the starting state and, on OK, the output.
    WpParagraphDialog dialog(current, pageBreak, parent);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // A null changes pointer is skipped; OK still returns true.
    if (changes)
        *changes = dialog.changes();
    if (pageBreak)
        *pageBreak = dialog.pageBreak();
    return true;
}

} // namespace kv::wp

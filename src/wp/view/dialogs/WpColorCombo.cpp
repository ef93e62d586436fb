#include "wp/view/dialogs/WpColorCombo.h"

#include "wp/view/dialogs/WpDialogSupport.h"

#include <QColorDialog>
#include <QPainter>
#include <QPixmap>

namespace kv::wp::dialogs {

namespace {

constexpr int MoreEntry = -2;

struct NamedColor
{
    quint32 value;
    const char *name;
};

const NamedColor kColors[] = {
    {0x00000000, "Schwarz"},   {0x00FFFFFF, "Weiß"},     {0x000000FF, "Rot"},     {0x0000FF00, "Hellgrün"},
    {0x00FF0000, "Blau"},      {0x0000FFFF, "Gelb"},     {0x00FF00FF, "Magenta"}, {0x00FFFF00, "Türkis"},
    {0x00000080, "Dunkelrot"}, {0x00008000, "Grün"},     {0x00800000, "Marine"},  {0x00008080, "Oliv"},
    {0x00800080, "Violett"},   {0x00808000, "Blaugrün"}, {0x00808080, "Grau"},    {0x00C0C0C0, "Hellgrau"},
};

QIcon swatch(quint32 value)
{
    QPixmap pm(16, 12);
    const QColor c = colorToQColor(value);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setPen(QColor(Qt::darkGray));
    if (c.isValid())
        p.setBrush(c);
    p.drawRect(0, 0, 15, 11);
    if (!c.isValid())
        p.drawLine(0, 11, 15, 0);
    return QIcon(pm);
}

} // namespace

WpColorCombo::WpColorCombo(quint32 firstValue, const QString &firstText, QWidget *parent) : QComboBox(parent)
{
    if (firstValue != 0)
        addColor(firstValue, firstText);
    for (const auto &c : kColors)
        addColor(c.value, QString::fromUtf8(c.name));
    addItem(QStringLiteral("Weitere Farben..."), MoreEntry);
    m_moreIndex = count() - 1;
    setCurrentIndex(-1);
    connect(this, &QComboBox::activated, this, &WpColorCombo::onActivated);
}

void WpColorCombo::addColor(quint32 value, const QString &name)
{
    addItem(swatch(value), name, QVariant::fromValue<qlonglong>(value));
}

void WpColorCombo::setColorValue(std::optional<quint32> value)
{
    if (!value) {
        setCurrentIndex(-1);
        m_lastIndex = -1;
        return;
    }
    for (int i = 0; i < count(); ++i)
        if (i != m_moreIndex && itemData(i).toLongLong() == qlonglong(*value)) {
            setCurrentIndex(i);
            m_lastIndex = i;
            return;
        }
    // a colour of its own, shown before "Weitere Farben..."
    const QColor c = colorToQColor(*value);
    insertItem(m_moreIndex, swatch(*value), c.isValid() ? c.name().toUpper() : QStringLiteral("Systemfarbe"),
               QVariant::fromValue<qlonglong>(*value));
    ++m_moreIndex;
    setCurrentIndex(m_moreIndex - 1);
    m_lastIndex = currentIndex();
}

std::optional<quint32> WpColorCombo::colorValue() const
{
    const int i = currentIndex();
    if (i < 0 || i == m_moreIndex)
        return std::nullopt;
    return quint32(itemData(i).toLongLong());
}

void WpColorCombo::onActivated(int index)
{
    if (index != m_moreIndex) {
        m_lastIndex = index;
        return;
    }
    QColor start = m_lastIndex >= 0 ? colorToQColor(quint32(itemData(m_lastIndex).toLongLong())) : QColor();
    if (!start.isValid())
        start = Qt::black;
    const QColor chosen = QColorDialog::getColor(start, this, QStringLiteral("Farbe"));
    if (chosen.isValid())
        setColorValue(dialogs::colorValue(chosen));
    else
        setCurrentIndex(m_lastIndex);
}

} // namespace kv::wp::dialogs

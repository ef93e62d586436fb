/*
 * Puts the EMF and WMF players behind one value type: sniff() picks the format from the header,
 * load() builds the matching player, and the other methods pass their calls to it, doing nothing
 * or returning empty values while no player is loaded.
 */
#include "wp/render/WpMetafile.h"

#include "wp/render/WpEmfPlayer.h"
#include "wp/render/WpWmfPlayer.h"

#include <QCoreApplication>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace kv::wp {

WpMetafile::Kind WpMetafile::sniff(const QByteArray &bytes)
{
    // EMF is tested before WMF, so bytes matching both are taken as EMF.
    if (meta::EmfPlayer::looksLikeEmf(bytes))
        return Kind::Emf;
    if (meta::WmfPlayer::looksLikeWmf(bytes))
        return Kind::Wmf;
    return Kind::None;
}

bool WpMetafile::load(const QByteArray &bytes, QString *error)
{
    // The old player is dropped first, so a failed load leaves the object empty rather than
    // holding the previous picture.
    m_player.reset();
    m_kind = sniff(bytes);
    switch (m_kind) {
    case Kind::Emf:
        m_player = meta::EmfPlayer::load(bytes, error);
        break;
    case Kind::Wmf:
        m_player = meta::WmfPlayer::load(bytes, error);
        break;
    case Kind::None:
        if (error)
            *error = QCoreApplication::translate("WpMetafile", "Die Datei ist kein Windows-Metafile.");
        break;
    }
    // A player that failed to load resets the kind too, so kind() is None whenever isNull() is
    // true.
    if (!m_player)
        m_kind = Kind::None;
    return bool(m_player);
}

QSizeF WpMetafile::sizeMm() const
{
    return m_player ? m_player->sizeMm() : QSizeF();
}

QSize WpMetafile::pixelSize(double dpi) const
{
    if (!m_player)
        return {};
    const QSizeF mm = sizeMm();
    auto px = [&](double v) {
        // Example: 50.8 mm at 96 dpi is 2 inches, 192 pixels; a NaN or infinite result gives 1.
        const double p = std::round(v / 25.4 * dpi);
        return std::isfinite(p) ? int(std::clamp(p, 1.0, 1e6)) : 1;
    };
    return QSize(px(mm.width()), px(mm.height()));
}

void WpMetafile::play(QPainter &painter, const QRectF &target) const
{
    if (m_player && painter.isActive())
        m_player->play(painter, target);
}

QImage WpMetafile::toImage(const QSize &size, const QColor &background) const
{
    if (!m_player || size.isEmpty())
        return {};
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return {};
    image.fill(background);
    QPainter painter(&image);
    m_player->play(painter, QRectF(QPointF(0, 0), QSizeF(size)));
    painter.end();
    return image;
}

} // namespace kv::wp

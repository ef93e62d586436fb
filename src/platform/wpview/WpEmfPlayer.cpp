#include "platform/wpview/WpEmfPlayer.h"

#include <QCoreApplication>

namespace kv::wp::meta {

bool EmfPlayer::looksLikeEmf(const QByteArray &bytes)
{
    const LeBytes b(bytes.constData(), bytes.size());
    return b.u32(0) == 1 && b.u32(40) == 0x464D4520;
}

std::shared_ptr<const EmfPlayer> EmfPlayer::load(const QByteArray &, QString *error)
{
    if (error)
        *error = QCoreApplication::translate("WpMetafile", "EMF wird nicht unterstützt.");
    return {};
}

QSizeF EmfPlayer::sizeMm() const
{
    return m_frameMm.size();
}

void EmfPlayer::play(QPainter &, const QRectF &) const {}

} // namespace kv::wp::meta

#pragma once
// Enhanced metafiles (EMF): the records are checked and indexed once, the bitmaps decoded once;
// playing paints them with QPainter.
#include "wp/render/WpMetafileDevice.h"

#include <QByteArray>
#include <QHash>
#include <QImage>
#include <QRectF>
#include <QString>

#include <memory>
#include <vector>

namespace kv::wp::meta {

class EmfPlayer : public Player
{
public:
    static bool looksLikeEmf(const QByteArray &bytes);
    // nullptr and a German message in `error` when the bytes are no readable EMF.
    static std::shared_ptr<const EmfPlayer> load(const QByteArray &bytes, QString *error);

    QSizeF sizeMm() const override;
    void play(QPainter &painter, const QRectF &target) const override;

private:
    struct Record
    {
        quint32 type;
        qsizetype offset; // of the whole record
        qsizetype size;
    };

    QByteArray m_bytes;
    std::vector<Record> m_records;
    QHash<qsizetype, QImage> m_images; // by record index
    int m_handles = 0;
    QRectF m_frameMm;                           // the picture's frame in millimetres
    QSizeF m_pixelsPerMm{96 / 25.4, 96 / 25.4}; // of the reference device
};

} // namespace kv::wp::meta

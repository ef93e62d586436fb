#pragma once
// Windows metafiles of the 16-bit kind (WMF), with or without the placeable header: the records are
// checked and indexed once, the bitmaps decoded once; playing paints them with QPainter.
#include "wp/render/WpMetafileDevice.h"

#include <QByteArray>
#include <QHash>
#include <QImage>
#include <QRectF>
#include <QString>

#include <memory>
#include <vector>

namespace kv::wp::meta {

class WmfPlayer : public Player
{
public:
    static bool looksLikeWmf(const QByteArray &bytes);
    // nullptr and a German message in `error` when the bytes are no readable WMF.
    static std::shared_ptr<const WmfPlayer> load(const QByteArray &bytes, QString *error);

    QSizeF sizeMm() const override;
    void play(QPainter &painter, const QRectF &target) const override;

private:
    struct Record
    {
        quint16 function;
        quint32 words;    // record size in 16-bit words, header included
        qsizetype offset; // of the parameters
        qsizetype size;   // of the parameters
    };
    QImage recordImage(size_t index) const;

    QByteArray m_bytes;
    std::vector<Record> m_records;
    QHash<qsizetype, QImage> m_images; // by record index
    int m_objectCount = 0;
    QRectF m_bounds; // the logical rectangle shown when the records set no window
    double m_unitsPerInch = 96;
};

} // namespace kv::wp::meta

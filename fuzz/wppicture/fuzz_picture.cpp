// Fuzz target of reading a picture file for the word processor's picture commands (BMP, JPEG, PNG, GIF,
// WMF, EMF): any input must give an image object of a sensible size or be refused, without crashing,
// hanging or allocating without bound.
#include "wp/model/WpPictures.h"

#include <QGuiApplication>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using kv::wp::WpPictures;
    const QByteArray input(reinterpret_cast<const char *>(data), qsizetype(size));
    constexpr int maxWidth = 9026; // the text width of A4 with 2 cm margins
    const std::optional<kv::wp::WpTextObject> picture = WpPictures::fromBytes(input, maxWidth);
    if (!picture)
        return 0;
    if (picture->width < 1 || picture->width > maxWidth || picture->height < 1 || picture->height > 1000000)
        abort();
    if (!picture->embedded || picture->embedded->pictureData != input || picture->embedded->pictureFormat.isEmpty())
        abort();
    return 0;
}

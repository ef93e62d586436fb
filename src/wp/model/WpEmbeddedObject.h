#pragma once
// An object embedded in a text object (for pictures the class "TWPOImage"): its class, its streamed
// properties (kept as written so that unknown ones survive), the picture format and the picture bytes.
#include <QByteArray>
#include <QString>

#include <optional>
#include <vector>

namespace kv::wp {

struct WpStreamedProperty
{
    QString name;
    quint8 valueType = 0; // value-type byte of the component stream
    QByteArray value;     // the value bytes exactly as streamed (without the type byte)
    bool operator==(const WpStreamedProperty &) const = default;
};

class WpEmbeddedObject
{
public:
    static constexpr const char *ImageClass = "TWPOImage";

    QString className = QStringLiteral("TWPOImage");
    std::vector<WpStreamedProperty> properties;
    QByteArray pictureFormat; // up to three letters ("EMF", "BMP", "JPG", "PNG"); empty when linked to a file
    QByteArray pictureData;   // may carry up to two trailing zero bytes after a base64 round trip

    bool isPicture() const { return !pictureFormat.isEmpty() && !pictureData.isEmpty(); }
    // Integer property (any integer value type); nullopt when missing or not an integer.
    std::optional<qint64> intProperty(const QString &name) const;
    QString identProperty(const QString &name) const;
    // Sets an integer property in the smallest integer form of the stream (appended when new).
    void setIntProperty(const QString &name, qint64 value);
    void setIdentProperty(const QString &name, const QString &ident);

    bool operator==(const WpEmbeddedObject &) const = default;
};

} // namespace kv::wp

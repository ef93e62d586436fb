#pragma once
// A small INI file as Windows programs write it: "[Section]" lines, "Key=Value" lines, ";" comments.
// Sections and keys are found without regard to case; order and comments survive a rewrite. A value is read as
// Windows reads it: without the blanks around it and without one pair of enclosing quotes.
// Text is UTF-8 when the file is valid UTF-8 with a BOM or with multi-byte characters, else single-byte
// (by default Windows-1252 through the codec given by the caller). Saving is atomic.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace kv {

struct IniCodec
{
    QString (*decode)(const QByteArray &) = nullptr; // single-byte to Unicode; nullptr = Latin-1
    QByteArray (*encode)(const QString &) = nullptr; // Unicode to single-byte; nullptr = Latin-1
};

class IniFile
{
public:
    enum class Encoding { SingleByte, Utf8 };

    // Files larger than this are not read (an INI file of the program is a few kilobytes).
    static constexpr qint64 MaxFileSize = 4 * 1024 * 1024;

    explicit IniFile(IniCodec codec = {});

    // Reads the file; false when it does not exist, is too large or cannot be read (the content is then empty).
    bool load(const QString &fileName);
    void parse(const QByteArray &bytes);
    QByteArray toBytes() const;
    // Writes atomically; false (and errorString) when the file could not be written.
    bool save(const QString &fileName);
    QString errorString() const { return m_error; }

    Encoding encoding() const { return m_encoding; }
    void setEncoding(Encoding e) { m_encoding = e; }

    bool contains(const QString &section, const QString &key) const;
    QString value(const QString &section, const QString &key, const QString &def = QString()) const;
    void setValue(const QString &section, const QString &key, const QString &value);
    void remove(const QString &section, const QString &key);
    QStringList sections() const;
    QStringList keys(const QString &section) const;
    // First section that holds key, or an empty string.
    QString sectionOf(const QString &key) const;

private:
    struct Line
    {
        QString key;  // empty for comments and blank lines
        QString text; // the value, or the whole comment line
    };
    struct Section
    {
        QString name;
        QList<Line> lines;
    };
    const Section *findSection(const QString &name) const;
    Section *findSection(const QString &name);
    static int findKey(const Section &s, const QString &key);

    IniCodec m_codec;
    Encoding m_encoding = Encoding::SingleByte;
    bool m_bom = false;
    QList<Section> m_sections; // the first entry (empty name) holds lines before any section
    QString m_error;
};

} // namespace kv

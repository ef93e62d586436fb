#pragma once
// Reads the native word-processor text format ("WPTOOLS", versions 610 and the older 518) into a
// WpDocument. Tolerant: unknown tags and attributes are skipped, text outside a paragraph is dropped,
// missing table structure is repaired. Problems are collected as warnings for the caller to show or
// not; damaged or oversized input never crashes or hangs the reader.
#include "wp/model/WpDocument.h"
#include "wp/model/native/WpFormatOptions.h"

#include <QByteArray>
#include <QHash>
#include <QSet>
#include <QStringList>

#include <array>
#include <vector>

namespace kv::wp {

class TWPTOOLSReader
{
public:
    // Caps against hostile input.
    struct Limits
    {
        qsizetype maxInputBytes = 256LL * 1024 * 1024;
        qsizetype maxBinaryBytes = 64LL * 1024 * 1024; // one picture or binary variable
        int maxNesting = 64;                           // depth of the paragraph tree
        int maxPairStack = 10000;
        int maxMapEntries = 100000; // character sets, styles, numbering styles, sections, elements
        qsizetype maxParagraphs = 2000000;
        qsizetype maxCharacters = 64LL * 1024 * 1024;
        int maxWarnings = 100;
    };

    explicit TWPTOOLSReader(const WpFormatOptions &options = {});
    void setLimits(const Limits &limits) { m_limits = limits; }

    // Reads the bytes into a new document. Returns false only when the input is refused as a whole
    // (too large); `error` then holds a German message. Structural problems become warnings().
    bool read(const QByteArray &bytes, WpDocument *document, QString *error = nullptr);
    const QStringList &warnings() const { return m_warnings; }

    // Convenience: loads under a format name ("WPTOOLS", "WPT", with options).
    static bool load(const QByteArray &bytes, WpDocument *document, QStringList *warnings = nullptr,
                     const QString &formatName = QStringLiteral("WPTOOLS"), QString *error = nullptr);

private:
    struct Attr
    {
        QByteArray name;  // lower case
        QByteArray value; // raw, surrounding quotes removed
    };
    struct Tag
    {
        QByteArray name; // lower case
        bool closing = false;
        bool standalone = false;
        std::vector<Attr> attrs;
        const QByteArray *find(const char *name) const;
    };
    struct OpenPair
    {
        int tag = 0;
        QSharedDataPointer<WpTextObject> object; // null for a dropped merge field
    };

    void reset();
    void parseTag();
    void parseReference();
    void handleTag(const Tag &t);
    bool handleSkip(const Tag &t);

    QString raw(const QByteArray &v) const;
    QString decoded(const QByteArray &v) const;
    QString rawAttr(const Tag &t, const char *name) const;
    QString decodedAttr(const Tag &t, const char *name) const;
    QString nameAttr(const Tag &t, const char *name) const;
    int intAttr(const Tag &t, const char *name, int fallback) const;

    WpParagraph *current();
    void refreshCurrent();
    std::vector<WpParagraph> &partParagraphs();
    bool openParagraph(WpParKind kind, bool cell, bool headerCell, const Tag &t);
    void applyParagraphAttrs(WpParagraph &p, const Tag &t);
    void closeParagraph();
    void openCell(const Tag &t, bool header);
    void closeCell();
    void closeTable();
    int tableDepth();
    // Tags of a table nested deeper than WpMaxTableNesting: its cells become plain paragraphs.
    bool handleFlatTableTag(const Tag &t);
    void addChar(char16_t c, const QSharedDataPointer<WpTextObject> &object = {});
    void addCode(qint64 code);
    void warn(const QString &message);

    QSharedDataPointer<WpTextObject> objectFromTag(const Tag &t);
    int placeholder(const Tag &t, const char *name) const;
    void beginPair(const Tag &t);
    void endPair(const Tag &t);
    void pushPair(int tag, const QSharedDataPointer<WpTextObject> &object);
    void erasePair(qsizetype index);
    // Index of the open pair of a tag nearest the top; -1 when none is open.
    qsizetype openPair(int tag) const;
    void standaloneTextObject(const Tag &t);
    void openTextObject(const Tag &t);
    void closeTextObject();
    void readBinaryVariable(const QString &name);
    void readStandardFont(const Tag &t);
    void readNumberStyle(const Tag &t);
    void readParagraphStyle(const Tag &t);
    void readSectionPageFormat(const Tag &t);
    void newSection(const Tag &t);
    void openElement(const Tag &t);
    int charSetIndex(const WpAttributeSet &set);
    void translateNumberStyle(WpAttributeSet &set) const;
    int freeSectionId(int wanted) const;
    void addSection(const WpSection &section);

    WpFormatOptions m_opt;
    Limits m_limits;
    QStringList m_warnings;
    int m_suppressedWarnings = 0;

    const char *m_data = nullptr;
    qsizetype m_size = 0;
    qsizetype m_pos = 0;
    WpDocument *m_doc = nullptr;
    std::array<char16_t, 256> m_bytes{};

    int m_part = -1;            // -1 body, else element index
    std::vector<size_t> m_path; // indices from the part's paragraph list to the current paragraph
    WpParagraph *m_cur = nullptr;
    int m_curCharSet = -1;
    bool m_hyphenNext = false;
    QByteArray m_skipTag; // skip mode: closing tag that ends it
    int m_skipDepth = 0;
    std::vector<OpenPair> m_pairs;
    QHash<int, int> m_openPairTags; // tag -> how many pairs of it are open
    bool m_pairWarned = false;
    bool m_depthWarned = false;
    bool m_limitWarned = false;
    int m_flatTables = 0;  // open tables being flattened (0: none)
    size_t m_flatBase = 0; // path length of the paragraph that holds the flattened cells
    bool m_flatWarned = false;
    qsizetype m_paragraphCount = 0;
    qsizetype m_charCount = 0;

    // pending "<txtobj ...>" with data
    QSharedDataPointer<WpTextObject> m_pendingObject;
    char16_t m_pendingCode = 1;
    QString m_pendingData;
    QString m_pendingType;
    QByteArray m_binary;
    bool m_base64Mode = false;
    bool m_binaryTruncated = false;

    QSharedDataPointer<WpTextObject> m_lastMergeField;
    int m_mergeTagCounter = 1000000;

    QHash<int, int> m_charSetMap;       // file number -> index into charAttrs
    QHash<QString, int> m_charSetIndex; // set text -> index (equal sets are stored once)
    QHash<int, int> m_styleMap;         // file number -> style index
    QHash<int, int> m_numberMap;        // file id -> numbering style number
    QHash<int, int> m_sectionMap;       // file id -> section id
    QSet<int> m_sectionIds;             // ids of the document's sections
    int m_nextSectionId = 1;            // above every id in m_sectionIds
    int m_pageFormatSection = 0;        // section opened by "<newsection", 0 none
    int m_pendingSection = 0;
    bool m_pendingPageBreak = false;
};

} // namespace kv::wp

#pragma once
// A report template open for editing: the whole ".fr3" file is kept (FrXmlDocument), its report pages, bands
// and printable objects are shown as the engine reads them (FrTemplate), and every edit changes only the
// attributes it is about. Edits can be undone and redone; saving writes the file atomically.
#include "report/FrTemplate.h"
#include "report/FrXmlDocument.h"

#include <QByteArray>
#include <QList>
#include <QString>

namespace kv::report {

// An object of the template: its page, its band (-1: the page itself) and its place among the band's
// printable objects.
struct FrObjectRef
{
    int page = -1;
    int band = -1;
    int index = -1;
    bool operator==(const FrObjectRef &) const = default;
};

class FrDesignDocument
{
public:
    // Opens the template; false with a German reason when it cannot be read.
    bool load(const QString &fileName, QString *error = nullptr);
    // Opens template bytes (pictures linked by file name are looked up in baseDir).
    bool loadBytes(const QByteArray &bytes, const QString &baseDir = QString(), QString *error = nullptr);
    // Writes the template atomically to its file (or to fileName); false with a German reason, the old file
    // then stays as it was.
    bool save(QString *error = nullptr);
    bool saveAs(const QString &fileName, QString *error = nullptr);
    QByteArray bytes() const { return m_xml.save(); }
    QString fileName() const { return m_fileName; }
    bool isModified() const;

    // The pages with their bands in the order of the file (not in print order) and their objects. The
    // objects of a band are its printable ones in the order of the file.
    const FrTemplate &layout() const { return m_layout; }
    const FrObject *object(const FrObjectRef &ref) const;
    const FrBand *band(int page, int band) const;
    // The element an object is stored in, for attributes this class has no function for.
    const FrXmlDocument::Node *element(const FrObjectRef &ref) const;

    // Edits. Each is one step of the undo history unless it is part of a group.
    bool setGeometry(const FrObjectRef &ref, const QRectF &rect);
    bool setText(const FrObjectRef &ref, const QString &text);
    bool setFont(const FrObjectRef &ref, const QString &family, double pixels, bool bold, bool italic, bool underline,
                 const QColor &color);
    bool setAlignment(const FrObjectRef &ref, Qt::Alignment horizontal, Qt::Alignment vertical);
    // sides: FrObject::FrameSide bits
    bool setFrame(const FrObjectRef &ref, int sides, double width, const QColor &color);
    bool setRotation(const FrObjectRef &ref, int degrees);
    bool setBandHeight(int page, int band, double height);
    // Adds an object to a band (memo with text, line, picture from the bytes of an image file, check box);
    // an invalid ref when the kind cannot be added or the picture cannot be read.
    FrObjectRef addMemo(int page, int band, const QRectF &rect, const QString &text);
    FrObjectRef addLine(int page, int band, const QRectF &rect);
    FrObjectRef addPicture(int page, int band, const QRectF &rect, const QByteArray &imageFile);
    FrObjectRef addCheckBox(int page, int band, const QRectF &rect);
    bool remove(const FrObjectRef &ref);

    // Several edits as one step (a drag of many objects); groups nest.
    void beginGroup();
    void endGroup();
    bool canUndo() const { return !m_undo.isEmpty(); }
    bool canRedo() const { return !m_redo.isEmpty(); }
    bool undo();
    bool redo();

    static constexpr int maxUndoSteps = 200;
    // Writes a number of the template as the format does ("12", "3.5").
    static QString number(double value);
    // The format's colour number (blue in the high byte).
    static QString colourNumber(const QColor &color);

private:
    struct BandNodes
    {
        FrXmlDocument::Node *element = nullptr;
        QList<FrXmlDocument::Node *> objects;
    };
    struct PageNodes
    {
        FrXmlDocument::Node *element = nullptr;
        QList<BandNodes> bands;
        QList<FrXmlDocument::Node *> objects;
    };

    bool rebuild(QString *error);
    FrXmlDocument::Node *node(const FrObjectRef &ref) const;
    QList<FrObject> readObjects(const FrXmlDocument::Node *page, const QList<FrXmlDocument::Node *> &objects,
                                const FrXmlDocument::Node *bandElement) const;
    void refresh(const FrObjectRef &ref);
    FrObjectRef add(int page, int band, const QString &element, const QList<std::pair<QString, QString>> &attributes);
    bool restore(const QByteArray &bytes);

    FrXmlDocument m_xml;
    FrTemplate m_layout;
    QList<PageNodes> m_nodes;
    QString m_fileName;
    QString m_baseDir;
    QByteArray m_saved;
    QList<QByteArray> m_undo;
    QList<QByteArray> m_redo;
    int m_group = 0;
    QByteArray m_groupStart;
    bool m_groupChanged = false;
};

} // namespace kv::report

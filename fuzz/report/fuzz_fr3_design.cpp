// Fuzz target of the designer's editing layer: whatever it opens is written back unchanged, and a few edits,
// an added and a deleted object, undo and redo never crash or hang, and undoing all of it restores the file.
#include "report/FrDesignDocument.h"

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
    using namespace kv::report;
    const QByteArray input(reinterpret_cast<const char *>(data), qsizetype(size));
    FrDesignDocument doc;
    if (!doc.loadBytes(input))
        return 0;
    // what is kept as read must come back as read (bytes that are no UTF-8 are replaced when read)
    if (QString::fromUtf8(input).toUtf8() == input && !input.startsWith("\xEF\xBB\xBF") && doc.bytes() != input)
        std::abort();
    const QByteArray loaded = doc.bytes();
    for (int p = 0; p < doc.layout().pages.size() && p < 2; ++p) {
        const FrPage &page = doc.layout().pages[p];
        for (int b = 0; b < page.bands.size() && b < 3; ++b) {
            const FrObjectRef first{p, b, 0};
            if (doc.object(first)) {
                doc.setText(first, QStringLiteral("[Schueler.Name] & <neu>\r\n"));
                doc.setGeometry(first, QRectF(1.5, 2, 30, 10));
                doc.setFont(first, QStringLiteral("Arial"), 14, true, false, true, Qt::red);
                doc.setFrame(first, 5, 2, Qt::blue);
                doc.setRotation(first, 90);
            }
            const FrObjectRef added = doc.addMemo(p, b, QRectF(0, 0, 50, 12), QStringLiteral("Neu"));
            doc.setBandHeight(p, b, 33);
            doc.remove(added);
        }
    }
    while (doc.undo()) {
    }
    if (doc.bytes() != loaded)
        std::abort(); // undoing every step gives back what was opened
    while (doc.redo()) {
    }
    return 0;
}

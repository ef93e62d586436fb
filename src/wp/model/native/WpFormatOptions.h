#pragma once
// Format names of the native text format ("WPTOOLS" or "WPT", compared without regard to case) and
// the options that may follow the first "-" (for example "WPTOOLS-abbreviated").
#include <QByteArray>
#include <QString>

namespace kv::wp {

struct WpFormatOptions
{
    bool abbreviated = false;
    bool noSectionData = false;
    bool allNumberStyles = false;
    bool noPageInfo = false;
    bool noDefaultFont = false;
    bool noVariables = false;
    bool noNumStyles = false;
    bool noStyles = false;
    bool baseText = false;
    bool noImages = false;
    bool noMergeFields = false;
    bool noHyperlinks = false;
    bool noBookmarks = false;
    bool onlyBody = false;
    bool noPageBreaks = false;
    bool noAfsProtected = false;
    bool softLineBreaks = false; // needs a layout; accepted and ignored by this writer
    bool ignoreKeepN = false;
    bool dontAddRtfVariables = false;
    int codePage = 1252;

    // Options of a format name; `ok` is false when the name is not "WPTOOLS"/"WPT".
    static WpFormatOptions parse(const QString &formatName, bool *ok = nullptr);
};

// "AUTO" recognition: "<!WPTools_Format" anywhere in the first 4 KiB, in any case (an RTF text quoting it aside).
bool isWpToolsText(const QByteArray &bytes);

} // namespace kv::wp

#pragma once
// Page format of the document or of one section: paper, margins, default tab, mirroring, page
// numbering and restart flags, with a mask of the groups that are defined.
namespace kv::wp {

struct WpPageFormat
{
    enum Group : int {
        Paper = 1,
        Margins = 2,
        DefaultTab = 4,
        Mirror = 8,
        PageNumbering = 16,
        SelectNewHeader = 32,
        ResetOutlineNumbers = 64,
        ResetPageNumbers = 128,
    };
    int defined = 0; // Group bits
    bool landscape = false;
    int paperWidth = 11906; // twips, A4
    int paperHeight = 16838;
    int marginLeft = 1440;
    int marginRight = 1440;
    int marginTop = 1440;
    int marginBottom = 1440;
    int marginHeader = 720;
    int marginFooter = 720;
    int defaultTabStop = 720;
    bool marginMirror = false;
    int pageNumberingMode = 0;

    bool defines(Group g) const { return (defined & g) != 0; }
    bool operator==(const WpPageFormat &) const = default;
};

} // namespace kv::wp

#pragma once
// The grade table's rules without widgets: cell colours and alignment, what may be edited in place and how, the
// grade check, where remark codes apply, and the status-panel texts; the main window feeds them to its grid.
#include "platform/grid/GridHooks.h"

#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>

namespace kv {

class GradeDocument;

class GradeTableRules
{
public:
    explicit GradeTableRules(const GradeDocument &doc) : m_doc(doc) {}

    // Information columns are painted in the system's tooltip colour, which the window passes in.
    void setInfoBackground(const QColor &colour) { m_infoBackground = colour; }

    // Pupil columns in red for girls and navy for boys, grades by band (or only 5 and 6 in red), information
    // columns on the tooltip colour; the pupil name and text columns left-aligned, everything else centred.
    void cellStyle(int col, int row, GridCellStyle &style) const;
    // Pupil rows only, from the personal-data column on, and never a text column (its editor is a window).
    bool canEditCell(int row, int col) const;
    // Subject-name columns get the combo box with free text, all others the line editor.
    GridEditorKind editorKind(int col) const;
    // Grade columns refuse a whole number beyond -6..6; any other text (2-, TG, empty) passes.
    bool validateCell(int col, const QString &value, GridNotice &notice) const;
    // The context menu's remark codes and marks are offered in grade columns only (kind "1", "2" or "3").
    bool offersRemarks(int col) const;
    // The code an item of the context menu writes: the first word of its caption ("TG (teilgenommen)" -> "TG").
    static QString remarkCode(const QString &caption);

    // The four status panels for the cell: pupil count, class average or column sum, the pupil's averages (or
    // the description with the cell's mark), the column description. tableShown: false on the help page.
    QStringList statusTexts(int col, int row, bool tableShown) const;

    // Header rows 1 to 3 and the pupil columns nobody needs to see: size 0 whatever the user drags.
    static const QList<int> &hiddenRows();
    static const QList<int> &hiddenColumns();

private:
    const GradeDocument &m_doc;
    QColor m_infoBackground;
};

} // namespace kv

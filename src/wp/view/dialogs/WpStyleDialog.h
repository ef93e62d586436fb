#pragma once
// "Stilvorlagen": the paragraph styles of a document with new, rename, delete (not the default
// style) and the font ("Zeichen...") and paragraph ("Absatz...") of the chosen style. The changes are
// collected in a WpStyleSheetEdit and written into the document only on OK.
#include "wp/model/WpDocument.h"
#include "wp/view/dialogs/WpStyleSheetEdit.h"

#include <QDialog>

class QLabel;
class QListWidget;
class QPushButton;

namespace kv::wp {

class WpStyleDialog : public QDialog
{
    Q_OBJECT
public:
    explicit WpStyleDialog(const WpDocument &doc, QWidget *parent = nullptr);

    // Shows the dialog; on OK writes the styles into *doc (see WpStyleSheetEdit::commit) and returns
    // true. Cancel leaves the document as it was.
    static bool edit(QWidget *parent, WpDocument *doc);

    // A short German description of a style: base style, font and paragraph settings.
    static QString describe(const WpParagraphStyle &style, const std::vector<WpParagraphStyle> &styles);

    const WpStyleSheetEdit &changes() const { return m_edit; }
    int currentStyle() const;
    void setCurrentStyle(int index);

public slots:
    // Ask through the program's UI service (name prompts, messages).
    void newStyle();
    void renameStyle();
    void deleteStyle();
    // Open the font and the paragraph dialog for the chosen style.
    void editFont();
    void editParagraph();

private:
    void refresh(int select);
    void showCurrent();
    WpStyleSheetEdit m_edit;
    QListWidget *m_list = nullptr;
    QLabel *m_description = nullptr;
    QPushButton *m_delete = nullptr;
};

} // namespace kv::wp

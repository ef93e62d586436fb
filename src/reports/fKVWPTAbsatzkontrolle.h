#pragma once
// The paragraph-control dialog ("Zeilen- und Seitenumbruch"): widow and orphan control of the view,
// keep-with-next and keep-together of the paragraphs at the caret or in the selection.
#include <QDialog>

class QCheckBox;

namespace kv::wp {
class WpEditor;
class WpRichText;
} // namespace kv::wp

namespace kv {

class TfrmKVWPTAbsatzkontrolle : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmKVWPTAbsatzkontrolle(QWidget *parent = nullptr);
    // Reads the view, shows the dialog modally and on OK writes the answer; true on OK.
    bool Execute(wp::WpRichText &view, wp::WpEditor &editor);

    // The parts of Execute around the modal run.
    void readFrom(wp::WpRichText &view, wp::WpEditor &editor);
    void writeTo(wp::WpRichText &view, wp::WpEditor &editor) const;

    QCheckBox *cbAKOrphans = nullptr;
    QCheckBox *cbAKKeepN = nullptr;
    QCheckBox *cbAKKeep = nullptr;
};

} // namespace kv

#include "reports/KVWPTTable.h"

#include "reports/fKVWPTTabelleneigenschaften.h"
#include "wp/render/WpRichText.h"

namespace kv {

void EditTabelleneigenschaften(wp::WpRichText &view, wp::WpEditor &editor, QWidget *parent)
{
    TfrmKVWPTTabelleneigenschaften dialog(parent);
    const TableProperties shown = ReadTableProperties(editor);
    dialog.setValues(shown);
    if (!dialog.Execute())
        return;
    if (ApplyTableProperties(editor, shown, dialog.values())) {
        view.reformat();
        view.modified = true;
    }
}

} // namespace kv

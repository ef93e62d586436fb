#include "reports/WpFormatCommands.h"

#include "wp/model/WpAttributes.h"
#include "wp/model/WpEditor.h"
#include "wp/render/WpRichText.h"
#include "wp/view/dialogs/WpBorderDialog.h"
#include "wp/view/dialogs/WpBulletDialog.h"
#include "wp/view/dialogs/WpFontDialog.h"
#include "wp/view/dialogs/WpPageSetupDialog.h"
#include "wp/view/dialogs/WpParagraphDialog.h"
#include "wp/view/dialogs/WpStyleDialog.h"
#include "wp/view/dialogs/WpSymbolDialog.h"
#include "wp/view/dialogs/WpTabsDialog.h"

namespace kv {

using namespace kv::wp;

bool WpFormatCommands::run(QWidget *parent, WpRichText &view, WpEditor &editor, Item item)
{
    WpDocument &doc = view.document();
    bool changed = false;
    switch (item) {
    case Zeichen: {
        WpAttributeSet changes;
        if (WpFontDialog::edit(parent, editor.characterAttributes(), &changes) && !changes.isEmpty())
            changed = editor.setCharacterAttributes(changes);
        break;
    }
    case Absatz: {
        WpAttributeSet changes;
        if (WpParagraphDialog::edit(parent, editor.paragraphAttributes(), &changes) && !changes.isEmpty())
            changed = editor.setParagraphAttributes(changes);
        break;
    }
    case Tabulator: {
        std::vector<WpTabStop> tabs = editor.paragraphAttributes().tabs();
        if (WpTabsDialog::edit(parent, &tabs)) {
            WpAttributeSet set;
            set.tabs() = tabs;
            changed = editor.setParagraphAttributes(set, {}, true);
        }
        break;
    }
    case Symbol: {
        WpSymbolChoice choice;
        if (WpSymbolDialog::edit(parent, editor.characterAttributes().fontName(), &choice))
            changed = editor.insertSymbol(choice.character.unicode(), choice.fontName);
        break;
    }
    case Rahmen: {
        WpAttributeSet changes;
        if (WpBorderDialog::edit(parent, editor.paragraphAttributes(), &changes) && !changes.isEmpty())
            changed = editor.setParagraphAttributes(changes);
        break;
    }
    case Nummerierung: {
        // the dialog may add a numbering style: it works on a copy that is taken over as one step
        WpDocument work = doc;
        WpAttributeSet changes;
        if (!WpBulletDialog::edit(parent, &work, editor.paragraphAttributes(), &changes))
            break;
        if (!(work.numberStyles == doc.numberStyles)) {
            editor.recordUndo();
            doc.numberStyles = work.numberStyles;
            changed = true;
        }
        if (changes.has(NumberStyle))
            changed = editor.setNumbering(changes.value(NumberStyle), changes.value(NumberLevel, 1)) || changed;
        break;
    }
    case Stilvorlagen: {
        WpDocument work = doc;
        if (WpStyleDialog::edit(parent, &work) && !(work == doc)) {
            editor.recordUndo();
            doc = std::move(work);
            changed = true;
        }
        break;
    }
    case Seite: {
        // the page as the first section shows it: its own paper and margins over the document's
        WpPageFormat format = doc.pageFormat;
        if (!doc.sections.empty()) {
            const WpPageFormat &own = doc.sections.front().pageFormat;
            if (own.defines(WpPageFormat::Paper)) {
                format.landscape = own.landscape;
                format.paperWidth = own.paperWidth;
                format.paperHeight = own.paperHeight;
            }
            if (own.defines(WpPageFormat::Margins)) {
                format.marginLeft = own.marginLeft;
                format.marginRight = own.marginRight;
                format.marginTop = own.marginTop;
                format.marginBottom = own.marginBottom;
                format.marginHeader = own.marginHeader;
                format.marginFooter = own.marginFooter;
            }
        }
        const WpPageFormat before = format;
        if (WpPageSetupDialog::edit(parent, &format) && !(format == before)) {
            editor.recordUndo();
            doc.pageFormat = format;
            // sections with their own paper or margins take the new page too
            for (WpSection &section : doc.sections)
                if (section.pageFormat.defines(WpPageFormat::Paper) ||
                    section.pageFormat.defines(WpPageFormat::Margins))
                    section.pageFormat = format;
            changed = true;
        }
        break;
    }
    default:
        break;
    }
    return changed;
}

} // namespace kv

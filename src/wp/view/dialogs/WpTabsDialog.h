#pragma once
// "Tabulatoren": the tab stops of the selected paragraphs (position in cm, alignment left, right,
// centred or decimal, fill) with set, delete and delete all, and the default tab distance of the
// page format when the caller passes it.
//
// The dialog works on the whole list: on OK the caller replaces the paragraphs' tab stops with it.
#include "wp/model/WpAttributeSet.h"

#include <QDialog>

#include <vector>

class QButtonGroup;
class QLineEdit;
class QListWidget;

namespace kv::wp {

namespace dialogs {
class WpLengthSpin;
}

class WpTabsDialog : public QDialog
{
    Q_OBJECT
public:
    static constexpr int MaxPosition = 31181; // 55 cm
    // The fill kinds the dialog offers: 0 none, 1 dots, 2 hyphens, 3 underline.
    static constexpr int FillKinds = 4;

    // defaultTabStop null: the default distance is not shown.
    WpTabsDialog(const std::vector<WpTabStop> &tabs, const int *defaultTabStop, QWidget *parent = nullptr);

    // Shows the dialog; on OK replaces *tabs (and *defaultTabStop, when given) and returns true.
    static bool edit(QWidget *parent, std::vector<WpTabStop> *tabs, int *defaultTabStop = nullptr);

    // Puts a tab into a list kept sorted by position; one at the same position is replaced.
    static void setTab(std::vector<WpTabStop> &tabs, const WpTabStop &tab);
    // Removes the tab at that position; false when there is none.
    static bool removeTab(std::vector<WpTabStop> &tabs, int position);
    // "2,5 cm  Rechts ....." style line of the list.
    static QString describe(const WpTabStop &tab);

    const std::vector<WpTabStop> &tabs() const { return m_tabs; }
    int defaultTabStop() const;

public slots:
    // Sets the tab at the typed position; a typed position that is no length from 0 to 55 cm gives
    // a message and changes nothing. Returns whether a tab was set.
    bool setTyped();
    void removeSelected();
    void removeAll();
    // A position still typed but not set is set on OK, as if "Setzen" had been pressed.
    void accept() override;

private:
    void refresh(int selectPosition);
    void showTab(int row);
    std::vector<WpTabStop> m_tabs;
    int m_defaultTab = 0;
    QLineEdit *m_position = nullptr;
    QListWidget *m_list = nullptr;
    QButtonGroup *m_kind = nullptr;
    QButtonGroup *m_fill = nullptr;
    dialogs::WpLengthSpin *m_default = nullptr;
};

} // namespace kv::wp

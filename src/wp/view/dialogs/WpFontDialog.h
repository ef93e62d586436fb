#pragma once
// "Zeichen": font name, size, styles, position (super-/subscript), colour, background colour and
// letter spacing of characters.
//
// In: the character attributes common to the selection (absent = undecided). Out: only the attributes
// the user changed; style bits come as CharStyleMask (the bits changed) and CharStyleON (which of them
// are on). Apply them with mergeAttributes() of WpDialogSupport.h.
#include "wp/model/WpAttributeSet.h"

#include <QDialog>
#include <QString>

#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;

namespace kv::wp {

namespace dialogs {
class WpColorCombo;
class WpLengthSpin;
} // namespace dialogs

// The values of the font dialog; std::nullopt and undecided style bits mean "leave as it is".
struct WpFontValues
{
    std::optional<QString> fontName;
    std::optional<int> size; // hundredths of a point
    int styleMask = 0;       // style bits (TOneWrtStyle) that are decided
    int styleOn = 0;         // which decided bits are on
    std::optional<quint32> color;
    std::optional<quint32> background;
    std::optional<int> spacing; // twips

    static WpFontValues fromAttributes(const WpAttributeSet &set);
    bool operator==(const WpFontValues &) const = default;
};

class WpFontDialog : public QDialog
{
    Q_OBJECT
public:
    // The style bits the dialog offers as check boxes, with their German labels.
    static constexpr int OfferedStyles[] = {1, 2, 4, 8, 256, 128, 64};

    explicit WpFontDialog(const WpAttributeSet &current, QWidget *parent = nullptr);

    // Shows the dialog; on OK fills *changes with what the user changed and returns true.
    static bool edit(QWidget *parent, const WpAttributeSet &current, WpAttributeSet *changes);

    // The attributes that turn `current` into `values` (only those that differ).
    static WpAttributeSet changes(const WpAttributeSet &current, const WpFontValues &values);

    WpFontValues values() const;
    void setValues(const WpFontValues &values);
    WpAttributeSet changes() const { return changes(m_current, values()); }

public slots:
    // Refuses a size that is no number from 1 to 1638 points (with a message).
    void accept() override;

private:
    void updatePreview();
    WpAttributeSet m_current;
    QComboBox *m_font = nullptr;
    QComboBox *m_size = nullptr;
    QCheckBox *m_styles[std::size(OfferedStyles)] = {};
    QComboBox *m_position = nullptr;
    dialogs::WpColorCombo *m_color = nullptr;
    dialogs::WpColorCombo *m_background = nullptr;
    dialogs::WpLengthSpin *m_spacing = nullptr;
    QLabel *m_preview = nullptr;
};

} // namespace kv::wp

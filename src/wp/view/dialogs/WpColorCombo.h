#pragma once
// A drop-down list of colours with German names for the format dialogs: an optional first entry
// ("Automatisch" or "Keine"), the sixteen standard colours, a custom colour when one is set, and
// "Weitere Farben..." which opens the colour chooser. Index -1 (empty) means "undecided".
#include <QComboBox>

#include <optional>

namespace kv::wp::dialogs {

class WpColorCombo : public QComboBox
{
    Q_OBJECT
public:
    // firstValue is ColorAutomatic or ColorNone (with firstText "Automatisch" / "Keine"); 0 for none.
    explicit WpColorCombo(quint32 firstValue, const QString &firstText, QWidget *parent = nullptr);

    void setColorValue(std::optional<quint32> value);
    std::optional<quint32> colorValue() const;

private:
    void addColor(quint32 value, const QString &name);
    void onActivated(int index);
    int m_moreIndex = -1;
    int m_lastIndex = -1;
};

} // namespace kv::wp::dialogs

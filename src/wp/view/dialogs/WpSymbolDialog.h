#pragma once
// "Symbol einfügen": a grid of the characters of a chosen font and character range; returns the
// chosen character and the font to insert it with. The fonts offered are the current font, the
// symbol fonts installed (Symbol, Wingdings, OpenSymbol, ...) and the general fonts.
#include <QDialog>
#include <QString>
#include <QStringList>

#include <vector>

class QComboBox;
class QLabel;
class QTableWidget;

namespace kv::wp {

struct WpSymbolChoice
{
    QChar character;
    QString fontName;
};

class WpSymbolDialog : public QDialog
{
    Q_OBJECT
public:
    static constexpr int Columns = 16;

    explicit WpSymbolDialog(const QString &currentFont, QWidget *parent = nullptr);

    // Shows the dialog; on OK (or a double click on a character) fills *choice and returns true.
    static bool edit(QWidget *parent, const QString &currentFont, WpSymbolChoice *choice);

    // The German names of the character ranges offered and their characters (printable ones only).
    static QStringList rangeNames();
    static std::vector<char16_t> rangeCharacters(int range);

    void setFontName(const QString &name);
    void setRange(int range);
    // Selects a character of the current range; false when the range does not hold it.
    bool selectCharacter(QChar c);
    WpSymbolChoice choice() const;

private:
    void fill();
    void showSelection();
    QComboBox *m_font = nullptr;
    QComboBox *m_range = nullptr;
    QTableWidget *m_grid = nullptr;
    QLabel *m_preview = nullptr;
    QLabel *m_code = nullptr;
};

} // namespace kv::wp

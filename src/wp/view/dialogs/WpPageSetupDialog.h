#pragma once
// "Seite einrichten": paper format (A4, A5, A3, Letter, Legal or user-defined width and height in cm),
// orientation, the four margins, the distances of header and footer from the paper edge and mirrored
// margins, for a page format.
//
// The page format keeps the paper size as laid out: a landscape page has the larger width. On OK the
// page format gets the paper and margin groups marked as defined.
#include "wp/model/WpPageFormat.h"

#include <QDialog>
#include <QString>

class QCheckBox;
class QComboBox;
class QRadioButton;

namespace kv::wp {

namespace dialogs {
class WpLengthSpin;
}

class WpPageSetupDialog : public QDialog
{
    Q_OBJECT
public:
    struct Paper
    {
        const char *name;
        int width; // twips, portrait
        int height;
    };
    // The named formats; the list ends with "Benutzerdefiniert" (width and height 0).
    static const Paper Papers[];
    static const int PaperCount;
    // Index of the named format of that size in either orientation (10 twips tolerance), else the
    // index of "Benutzerdefiniert".
    static int paperIndex(int width, int height);
    // Why a page format cannot be used ("" when it can): margins that leave less than 1 cm of text.
    static QString check(const WpPageFormat &format);

    explicit WpPageSetupDialog(const WpPageFormat &format, QWidget *parent = nullptr);

    // Shows the dialog; on OK replaces *format and returns true.
    static bool edit(QWidget *parent, WpPageFormat *format);

    WpPageFormat format() const;

public slots:
    // Refuses margins that leave no room for text (with a message).
    void accept() override;

private:
    void paperChosen(int index);
    void orientationChosen();
    void sizeEdited();
    WpPageFormat m_format;
    bool m_updating = false;
    QComboBox *m_paper = nullptr;
    dialogs::WpLengthSpin *m_width = nullptr;
    dialogs::WpLengthSpin *m_height = nullptr;
    QRadioButton *m_portrait = nullptr;
    QRadioButton *m_landscape = nullptr;
    dialogs::WpLengthSpin *m_top = nullptr;
    dialogs::WpLengthSpin *m_bottom = nullptr;
    dialogs::WpLengthSpin *m_left = nullptr;
    dialogs::WpLengthSpin *m_right = nullptr;
    dialogs::WpLengthSpin *m_header = nullptr;
    dialogs::WpLengthSpin *m_footer = nullptr;
    QCheckBox *m_mirror = nullptr;
};

} // namespace kv::wp

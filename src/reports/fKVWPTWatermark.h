#pragma once
// The background and frame dialog of a report form: the background picture "HG" (file beside the form or
// in the data folder, position and size) and the page frame "RM4" (distances from the paper edges), all in
// tenths of a millimetre.
#include <QDialog>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QSpinBox;

namespace kv::wp {
class WpRichText;
}

namespace kv {

class TfrmKVWPTWatermark : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmKVWPTWatermark(QWidget *parent = nullptr);
    // Fills the dialog from the view, shows it modally and on OK writes "HG" and "RM4"; true on OK.
    bool Execute(wp::WpRichText &view, const QString &folder);

    // The parts of Execute around the modal run.
    void readFrom(const wp::WpRichText &view, const QString &folder);
    void writeTo(wp::WpRichText &view) const;

    QComboBox *eWasserzeichenFile = nullptr;
    QLineEdit *eWasserzeichenX = nullptr;
    QLineEdit *eWasserzeichenY = nullptr;
    QLineEdit *eWasserzeichenB = nullptr;
    QLineEdit *eWasserzeichenH = nullptr;
    QCheckBox *eWasserzeichenScreen = nullptr;
    QSpinBox *eRahmenLinks = nullptr;
    QSpinBox *eRahmenRechts = nullptr;
    QSpinBox *eRahmenOben = nullptr;
    QSpinBox *eRahmenUnten = nullptr;
    QSpinBox *eRahmenBreite = nullptr;
};

} // namespace kv

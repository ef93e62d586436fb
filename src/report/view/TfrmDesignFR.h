#pragma once
// The designer of report-engine templates (".fr3"): the page with its bands and objects, a tool bar to save,
// undo, place memos, lines, pictures and check boxes, delete and preview, and an inspector for the selected
// objects' text, font, alignment, frame, rotation, place and size and for the band's height.
#include "report/FrDesignDocument.h"

#include <QDialog>
#include <QStringList>

#include <functional>

class QAction;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QFontComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QScrollArea;
class QToolBar;

namespace kv::report {

class FrDesignView;
class FrMemoTextDialog;

class TfrmDesignFR : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmDesignFR(QWidget *parent = nullptr);

    // Opens the template in the designer (modal); true when it was saved. A template that cannot be read is
    // reported and not opened.
    static bool DesignFormular(const QString &fileName, QWidget *parent,
                               const std::function<void(TfrmDesignFR &)> &setUp = {});

    bool open(const QString &fileName);
    FrDesignDocument &document() { return m_doc; }
    FrDesignView *view() const { return m_view; }
    bool wasSaved() const { return m_saved; }

    // Shows the unsaved state of the template (its bytes and its file name); without it there is no preview.
    std::function<void(const QByteArray &bytes, const QString &fileName)> preview;
    // The names offered in the text editor.
    QStringList variables;
    // Runs the text editor; tests answer it.
    std::function<bool(FrMemoTextDialog &dialog)> execTextDialog;

    // Commands.
    bool save();
    void undo();
    void redo();
    void deleteSelection();
    void editText(const FrObjectRef &ref);
    void place(int band, const QPointF &at);
    void showPreview();
    // Whether the window may close: asks to save a changed template (Speichern / Nicht speichern / Abbrechen).
    bool confirmClose();

    QToolBar *tbDesign = nullptr;
    QAction *acSpeichern = nullptr;
    QAction *acRueckgaengig = nullptr;
    QAction *acWiederherstellen = nullptr;
    QAction *acText = nullptr;
    QAction *acLinie = nullptr;
    QAction *acBild = nullptr;
    QAction *acCheckbox = nullptr;
    QAction *acLoeschen = nullptr;
    QAction *acVorschau = nullptr;
    QComboBox *cbSeite = nullptr;

    QGroupBox *gbObjekt = nullptr;
    QLabel *lbObjekt = nullptr;
    QDoubleSpinBox *sbLinks = nullptr;
    QDoubleSpinBox *sbOben = nullptr;
    QDoubleSpinBox *sbBreite = nullptr;
    QDoubleSpinBox *sbHoehe = nullptr;
    QPushButton *btText = nullptr;
    QFontComboBox *cbSchrift = nullptr;
    QDoubleSpinBox *sbGroesse = nullptr;
    QCheckBox *cbFett = nullptr;
    QCheckBox *cbKursiv = nullptr;
    QCheckBox *cbUnterstrichen = nullptr;
    QPushButton *btSchriftfarbe = nullptr;
    QComboBox *cbHorizontal = nullptr;
    QComboBox *cbVertikal = nullptr;
    QCheckBox *cbRahmenLinks = nullptr;
    QCheckBox *cbRahmenRechts = nullptr;
    QCheckBox *cbRahmenOben = nullptr;
    QCheckBox *cbRahmenUnten = nullptr;
    QDoubleSpinBox *sbRahmenBreite = nullptr;
    QPushButton *btRahmenfarbe = nullptr;
    QComboBox *cbDrehung = nullptr;
    QGroupBox *gbBereich = nullptr;
    QLabel *lbBereich = nullptr;
    QDoubleSpinBox *sbBereichHoehe = nullptr;
    QLabel *lbStatus = nullptr;

public slots:
    void reject() override;

private:
    // A value typed into a box of the inspector counts from Enter or when the box loses the keyboard; the
    // commands that save, show or close take it first.
    void takeTypedValue();
    void changed();
    void showSelection();
    void applyGeometry();
    enum class FontPart { Family, Size, Bold, Italic, Underline, Color };
    void applyFont(FontPart part, const QColor &color = QColor());
    void applyAlignment();
    void applyFrame(const QColor &color = QColor());
    void applyRotation();
    void applyBandHeight();
    void chooseTool(QAction *action);
    QList<FrObjectRef> selectedMemos() const;

    FrDesignDocument m_doc;
    FrDesignView *m_view = nullptr;
    QScrollArea *m_scroll = nullptr;
    QAction *m_pageAction = nullptr;
    bool m_saved = false;
    bool m_showing = false; // the inspector is being filled: its signals are no edits
};

} // namespace kv::report

#pragma once
// The report header editor: the three school-name lines of the standard header, the own header document
// (edited in the word-processor view, with format dialogs and pictures such as a school logo, loaded from
// pattern headers or files), and the choice between the two. Saves the own header with a backup of the old one.
#include "wp/render/WpRichText.h"

#include <QDialog>
#include <QString>

class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTabWidget;
class QToolButton;
class QWidget;

namespace kv {

class GradeDocument;

namespace wp {
class WpPagedView;
namespace dialogs {
class WpColorCombo;
}
} // namespace wp

class TfrmZeugniskopf : public QDialog
{
    Q_OBJECT

public:
    // doc holds the name lines, the header choice, the own header's path and the class form of the preview.
    explicit TfrmZeugniskopf(GradeDocument &doc, QWidget *parent = nullptr);
    ~TfrmZeugniskopf() override;

    // Shows the editor modally. Closed by "Speichern" or "Abbrechen" the entries are stored and the result is
    // true; the close box stores nothing (the tab choice excepted, which holds at once).
    bool Execute();

    void FillMusterkopf();
    void LoadKopf(const QString &FileName);

    // Items of the format menu, in menu order.
    enum FormatItem { fmtZeichen, fmtAbsatz, fmtTabelle, fmtRahmen, fmtTabulator, fmtSymbol };

    void pgcChange();
    void btSaveClick();
    void btCloseClick();
    void btKopfDeleteClick();
    void cbMusterkopfChange(int index);
    void btKopfOpenClick();
    void btKopfSaveAsClick();
    void btFormatClick();
    void mnuAbsatzClick(int item);
    // Asks for a picture file and inserts it at the caret, or placed freely on the page.
    void insertPictureClick(bool floating);
    // Inserts the picture file at the caret; false with a message when it cannot be read.
    bool insertPicture(const QString &fileName, bool floating);
    void HintergrundbildWasserzeichen1Click();
    void btHelpClick();
    void btPreviewClick();
    void btDownloadClick();
    // One of the table commands of the tool bar (WpTableCommands::Command).
    void tableCommand(int command);

    // True when the header document holds nothing (no character, no picture) in its body or its elements.
    bool documentEmpty() const;

    wp::WpRichText &document() { return m_rt; }
    wp::WpPagedView *view() const { return wpt; }
    QMenu *formatMenu() const { return pmnuFormat; }

    QTabWidget *pgc = nullptr;
    QWidget *tbsStandardkopf = nullptr;
    QWidget *tbsKopfZOZ = nullptr;
    QWidget *tbsKopfFR3 = nullptr;
    QLineEdit *eSchulname1 = nullptr;
    QLineEdit *eSchulname2 = nullptr;
    QLineEdit *eSchulname3 = nullptr;
    QToolButton *btKopfSaveAs = nullptr;
    QToolButton *btKopfOpen = nullptr;
    QToolButton *btFormat = nullptr;
    QToolButton *btDownload = nullptr;
    QComboBox *cbMusterkopf = nullptr;
    QPushButton *btClose = nullptr;
    QPushButton *btSave = nullptr;
    QToolButton *btKopfDelete = nullptr;
    QToolButton *btPreview = nullptr;
    QToolButton *btHelp = nullptr;

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    QWidget *buildStandardTab();
    QWidget *buildZozTab();
    QWidget *buildFr3Tab();
    QWidget *buildToolbar();
    void buildFormatMenu();
    void setDefaultPage();
    void clearView();
    // Name lines into the document values and, unless empty, the header document into its file; false (with a
    // message) when the file cannot be written.
    bool storeEntries();
    void applyCharacterStyle(int bit, bool on);
    void applyAlignment(int alignment);
    void refreshToolbar();

    GradeDocument &m_doc;
    wp::WpRichText m_rt;
    wp::WpPagedView *wpt = nullptr;
    QMenu *pmnuFormat = nullptr;
    QComboBox *cbFont = nullptr;
    QComboBox *cbSize = nullptr;
    wp::dialogs::WpColorCombo *cbColor = nullptr;
    QToolButton *btBold = nullptr;
    QToolButton *btItalic = nullptr;
    QToolButton *btUnderline = nullptr;
    QToolButton *btSuper = nullptr;
    QString m_openDir;
    QString m_saveDir;
    bool m_updatingToolbar = false;
    bool m_sizeRefused = false; // a typed size was refused; the box is set back after the typing
};

} // namespace kv

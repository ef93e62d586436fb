#pragma once
// The text-field editor: the report texts of one pupil, one tab per text column of the grade table, with the
// text-module buttons, "#" codes, the code entry, the name menu, spell checking, stepping through the pupils
// and the report preview. Every text goes back into its grade cell as plain text with CR LF line breaks.
#include <QDialog>
#include <QList>
#include <QStringList>

class QLabel;
class QMenu;
class QSlider;
class QTabBar;
class QToolButton;
class QPushButton;
class QWidget;

namespace kv {
class GradeDocument;
class SpellChecker;
class SpellHighlighter;
class TextFieldMemo;
class TfrmTBSelectWPT;

class TfrmTextfeldEdit : public QDialog
{
    Q_OBJECT
public:
    // document: the open grade file; the report preview, the report data and "Alle" go through the main window's
    // hooks (kv::mainWindowHooks()).
    explicit TfrmTextfeldEdit(kv::GradeDocument &document, QWidget *parent = nullptr);
    ~TfrmTextfeldEdit() override;

    // Opens the editor on the cell (col, row) holding text, modally; when it closes by any means the memo's
    // text is stored into the cell being edited and the zoom is kept. Always true.
    bool Execute(int col, int row, const QString &text);
    void HidePicker();
    void SetupButtons();
    // A key typed elsewhere (the grade table) before this window had the keyboard: it reaches the memo as if typed
    // there, at the caret. Keys given before Execute are kept and typed right after the cell is loaded.
    void typeAhead(int key, Qt::KeyboardModifiers modifiers, const QString &text);
    void typeAhead(const QString &text);

    int editCol() const { return EditCol; }
    int editRow() const { return EditRow; }
    bool textModified() const { return TextModified; }
    // The finished text that "#" puts in place of code ("v", "n", "vn" or module codes); empty for none.
    QString expandCode(const QString &code) const;
    // The captions of the name menu for the current pupil, in menu order.
    QStringList nameMenuCaptions() const;

    // Commands of the window, as its buttons and keys run them.
    void btPriorClick();
    void btNextClick();
    void moduleButtonClick(int index);
    void moduleButtonRightClick(int index);
    void dropOnModuleButton(int index, const QString &selectedText);
    void btNameClick();
    void btTextendezeichenClick();
    void btTextAlleClick();
    void btZeugnisDeleteClick();
    void btPreviewClick();
    void btPreviewOtherButton();
    void btFormatClick();
    void btHelpClick();
    void enterCodes();
    // " Textbausteine" and F11: the floating module picker; the right mouse button: the collection editor.
    void btTextbauClick();
    void btTextbauRightClick();
    void spellCheck();
    void spellSettings();
    void findReplace();
    void saveSelectionAsModule();

    TextFieldMemo *eMemo = nullptr;
    QTabBar *tab = nullptr;
    QLabel *lbFeld = nullptr;
    QLabel *lbSpellState = nullptr;
    QWidget *pnTools = nullptr;
    QToolButton *TB[6] = {};
    QToolButton *btTextendezeichen = nullptr;
    QToolButton *btName = nullptr;
    QToolButton *btTextAlle = nullptr;
    QToolButton *btHelp = nullptr;
    QToolButton *btPrior = nullptr;
    QToolButton *btNext = nullptr;
    QSlider *TrackBar = nullptr;
    QToolButton *btZeugnisDelete = nullptr;
    QToolButton *btTextbau = nullptr;
    QToolButton *btFormat = nullptr;
    QPushButton *btnOK = nullptr;
    QToolButton *btPreview = nullptr;
    QMenu *pmnuText = nullptr;
    QMenu *pmnuName = nullptr;
    TfrmTBSelectWPT *Picker = nullptr; // created on first use, lives as long as the editor

Q_SIGNALS:
    // The grade table's current cell follows the editor (tab change, previous and next pupil).
    void currentCellChanged(int col, int row);

protected:
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *object, QEvent *event) override;

private:
    void buildWindow();
    void buildMenus();
    void storeText();
    void loadCell();
    void setFieldLabel();
    void setCaption();
    void tabChange(int index);
    void stepPupil(int delta);
    void insertText(const QString &text);
    void insertFromPicker(const QString &text);
    void fillNameMenu();
    void setupSpelling();
    void refreshKnownWords();
    QString columnArea() const;
    QString fieldTitle() const;
    // Saves the collection (false, with the message shown, when that failed) and reloads it when asked.
    bool storeModulesAndReload(bool reload);
    void updateTabColours();

    kv::GradeDocument &m_doc;
    bool TextModified = false;
    int EditCol = 0;
    int EditRow = 0;
    QString FieldTitle;
    QStringList TabColumns;
    kv::SpellHighlighter *m_highlighter = nullptr;

    struct TypedKey
    {
        int key;
        Qt::KeyboardModifiers modifiers;
        QString text;
    };
    void typeIntoMemo(const TypedKey &typed);
    QList<TypedKey> m_typedAhead;
    bool m_cellLoaded = false;
};

} // namespace kv

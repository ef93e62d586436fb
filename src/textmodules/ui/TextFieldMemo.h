#pragma once
// The memo of the text-field editor: a plain-text editing area (no formatting reaches the grade table) with
// typographic quotes, "#" code expansion, zoom in percent and the grade cell's CR LF line breaks.
#include <QTextEdit>

#include <functional>

class QTimer;

namespace kv {

class TextFieldMemo : public QTextEdit
{
    Q_OBJECT
public:
    explicit TextFieldMemo(QWidget *parent = nullptr);

    // The text as a grade cell holds it: paragraphs joined by CR LF.
    QString cellText() const;
    // Loads a cell: CR LF, CR or LF start a new paragraph; the memo counts as unchanged afterwards.
    void setCellText(const QString &text);
    // Inserts text at the caret (replacing a selection); line breaks start new paragraphs.
    void insertCellText(const QString &text);
    // Empties the memo and restores the default font.
    void clearText();

    // Font size in percent of 11 pt.
    int zoom() const { return m_zoom; }
    void setZoom(int percent);

    // Turns the code typed before "#" into the text to insert; an empty answer inserts nothing.
    void setCodeExpander(const std::function<QString(const QString &code)> &expander) { m_expander = expander; }
    // The text that F5 inserts (the pupil's first name and a blank).
    void setFirstNameText(const QString &text) { m_firstNameText = text; }

    // The quote that a typed '"' becomes when previous is the character before the caret (QChar() = none).
    static QChar quoteFor(QChar previous);

Q_SIGNALS:
    // A key typed into the memo (text, deletion, paste through the keyboard).
    void keyTyped();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    QMimeData *createMimeDataFromSelection() const override;
    bool canInsertFromMimeData(const QMimeData *source) const override;
    void insertFromMimeData(const QMimeData *source) override;

private:
    void applyDefaultFont();
    void expandCodeBeforeCaret();

    void restartCaret();

    int m_zoom = 100;
    // The memo draws its own caret, in red; Qt's caret is turned off.
    QTimer *m_caretTimer = nullptr;
    bool m_caretOn = true;
    bool m_dragEnded = false; // a drag of the marked text ran since the last press
    QString m_firstNameText;
    std::function<QString(const QString &)> m_expander;
};

} // namespace kv

#include "textmodules/ui/TextFieldMemo.h"

#include "base/KVCodec.h"

#include <QApplication>
#include <QDrag>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>

namespace kv {

namespace {

constexpr double BasePointSize = 11.0;

QString withParagraphs(const QString &text)
{
    QString t = text;
    t.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return t;
}

bool isCodeChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_');
}

} // namespace

TextFieldMemo::TextFieldMemo(QWidget *parent) : QTextEdit(parent)
{
    setAcceptRichText(false);
    setLineWrapMode(QTextEdit::WidgetWidth);
    setTabChangesFocus(false);
    setCursorWidth(0);
    m_caretTimer = new QTimer(this);
    m_caretTimer->setInterval(qMax(250, QApplication::cursorFlashTime() / 2));
    connect(m_caretTimer, &QTimer::timeout, this, [this] {
        m_caretOn = !m_caretOn;
        viewport()->update(cursorRect().adjusted(-2, 0, 3, 0));
    });
    connect(this, &QTextEdit::cursorPositionChanged, this, &TextFieldMemo::restartCaret);
    applyDefaultFont();
}

void TextFieldMemo::applyDefaultFont()
{
    QFont f(QStringLiteral("Arial"));
    f.setPointSizeF(BasePointSize * m_zoom / 100.0);
    document()->setDefaultFont(f);
    setFont(f);
    QTextCharFormat fmt;
    fmt.setFont(f);
    setCurrentCharFormat(fmt);
}

QString TextFieldMemo::cellText() const
{
    QStringList lines;
    for (QTextBlock b = document()->begin(); b.isValid(); b = b.next())
        lines.append(b.text().replace(QChar(0x2028), QLatin1Char('\n')));
    QString t = lines.join(QLatin1Char('\n'));
    return t.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
}

void TextFieldMemo::setCellText(const QString &text)
{
    setPlainText(withParagraphs(text));
    applyDefaultFont();
    document()->clearUndoRedoStacks();
    moveCursor(QTextCursor::End);
    document()->setModified(false);
}

void TextFieldMemo::insertCellText(const QString &text)
{
    if (text.isEmpty())
        return;
    textCursor().insertText(withParagraphs(text));
    ensureCursorVisible();
}

void TextFieldMemo::clearText()
{
    clear();
    applyDefaultFont();
    document()->setModified(true);
}

void TextFieldMemo::setZoom(int percent)
{
    m_zoom = qBound(50, percent, 400);
    QFont f = document()->defaultFont();
    f.setPointSizeF(BasePointSize * m_zoom / 100.0);
    document()->setDefaultFont(f);
    setFont(f);
    // Text typed so far carries its own size; the zoom is a view setting and applies to all of it.
    QTextCursor all(document());
    all.select(QTextCursor::Document);
    QTextCharFormat size;
    size.setFontPointSize(f.pointSizeF());
    const bool wasModified = document()->isModified();
    const bool nothingToUndo = !document()->isUndoAvailable();
    all.mergeCharFormat(size);
    QTextCharFormat cur = currentCharFormat();
    cur.setFontPointSize(f.pointSizeF());
    setCurrentCharFormat(cur);
    document()->setModified(wasModified);
    // the zoom is no edit: right after opening, Ctrl+Z must not take the text's size back
    if (nothingToUndo)
        document()->clearUndoRedoStacks();
}

void TextFieldMemo::restartCaret()
{
    m_caretOn = true;
    if (hasFocus())
        m_caretTimer->start();
    viewport()->update();
}

void TextFieldMemo::focusInEvent(QFocusEvent *event)
{
    QTextEdit::focusInEvent(event);
    restartCaret();
}

void TextFieldMemo::focusOutEvent(QFocusEvent *event)
{
    QTextEdit::focusOutEvent(event);
    m_caretTimer->stop();
    viewport()->update();
}

void TextFieldMemo::mousePressEvent(QMouseEvent *event)
{
    m_dragEnded = false;
    QTextEdit::mousePressEvent(event);
}

void TextFieldMemo::mouseReleaseEvent(QMouseEvent *event)
{
    m_dragEnded = false;
    QTextEdit::mouseReleaseEvent(event);
}

void TextFieldMemo::mouseMoveEvent(QMouseEvent *event)
{
    // A drag of the marked text that has ended (dropped on a module button, say) took the release with it: the
    // moves after it may still report the button, and the memo would drag the same text again and drop it where
    // the next click lands, taking it away from its place. Until the next press, such moves only move.
    if (m_dragEnded)
        return;
    const auto drags = [this] { return viewport()->findChildren<QDrag *>(Qt::FindDirectChildrenOnly).size(); };
    const qsizetype before = drags();
    QTextEdit::mouseMoveEvent(event);
    m_dragEnded = drags() != before;
}

void TextFieldMemo::paintEvent(QPaintEvent *event)
{
    QTextEdit::paintEvent(event);
    if (!hasFocus() || !m_caretOn || isReadOnly())
        return;
    const QRect r = cursorRect();
    QPainter p(viewport());
    p.fillRect(QRect(r.left(), r.top(), 2, r.height()), QColor(Qt::red));
}

QChar TextFieldMemo::quoteFor(QChar previous)
{
    if (previous.isNull() || previous == QLatin1Char('\t') || previous == QLatin1Char('\n') ||
        previous == QChar(0x2028) || previous == QLatin1Char(' ') || previous == QChar(0x00A0))
        return QChar(0x201E);
    return QChar(0x201D);
}

void TextFieldMemo::expandCodeBeforeCaret()
{
    QTextCursor c = textCursor();
    c.clearSelection();
    const QString block = c.block().text();
    int start = c.positionInBlock();
    while (start > 0 && isCodeChar(block.at(start - 1)))
        --start;
    const QString code = block.mid(start, c.positionInBlock() - start);
    if (code.isEmpty())
        return;
    const QString text = m_expander ? m_expander(code) : QString();
    if (text.isEmpty())
        return;
    c.setPosition(c.block().position() + start, QTextCursor::KeepAnchor);
    c.insertText(withParagraphs(text));
    setTextCursor(c);
}

void TextFieldMemo::keyPressEvent(QKeyEvent *event)
{
    const QString typed = event->text();
    const auto mods = event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    if (event->key() == Qt::Key_F5 && !mods) {
        insertCellText(m_firstNameText);
        Q_EMIT keyTyped();
        return;
    }
    if (event->key() == Qt::Key_F6 && !mods) {
        insertCellText(QStringLiteral("\u2022/\u2022"));
        Q_EMIT keyTyped();
        return;
    }
    if (typed == QLatin1String("\"") && !mods) {
        QTextCursor c = textCursor();
        const int pos = c.selectionStart() - c.block().position();
        const QString block = c.block().text();
        const QChar prev = pos > 0 && pos <= block.size() ? block.at(pos - 1) : QChar();
        c.insertText(QString(quoteFor(prev)));
        setTextCursor(c);
        Q_EMIT keyTyped();
        return;
    }
    if (typed == QLatin1String("#") && !mods) {
        expandCodeBeforeCaret();
        Q_EMIT keyTyped();
        return;
    }
    QTextEdit::keyPressEvent(event);
    if (!typed.isEmpty() || event->matches(QKeySequence::Paste) || event->matches(QKeySequence::Cut) ||
        event->matches(QKeySequence::Undo) || event->matches(QKeySequence::Redo))
        Q_EMIT keyTyped();
}

// The selection as the memo holds it: the toolkit's plain text turns no-break spaces into blanks, so text cut and
// pasted again, or dropped on a module button, would lose them.
QMimeData *TextFieldMemo::createMimeDataFromSelection() const
{
    auto *data = new QMimeData;
    QString text = textCursor().selectedText();
    text.replace(QChar::ParagraphSeparator, QLatin1Char('\n')).replace(QChar::LineSeparator, QLatin1Char('\n'));
    data->setText(text);
    return data;
}

bool TextFieldMemo::canInsertFromMimeData(const QMimeData *source) const
{
    return source->hasText();
}

void TextFieldMemo::insertFromMimeData(const QMimeData *source)
{
    if (!source->hasText())
        return;
    // text copied from a word processor keeps its manual line breaks and loses what would print as boxes
    insertCellText(wordProcessorLineBreaks(source->text()));
}

} // namespace kv

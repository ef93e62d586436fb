#pragma once
// Drives a modal dialog from inside its own event loop: the script runs once the dialog is shown.
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTimer>
#include <QWidget>

#include <functional>

namespace dlgtest {

// Runs script as soon as the event loop of the next exec() turns.
inline void whenShown(QWidget *dialog, std::function<void()> script)
{
    QTimer::singleShot(0, dialog, std::move(script));
}

template <class T> T *child(QWidget *parent, const char *name)
{
    return parent->findChild<T *>(QString::fromLatin1(name));
}

// Types text into a line edit key by key, as a user does (so textEdited and key handlers run).
inline void typeInto(QLineEdit *edit, const QString &text)
{
    edit->setFocus();
    if (!edit->inputMask().isEmpty() && edit->text().remove(QLatin1Char('.')).trimmed().isEmpty())
        edit->home(false);
    for (QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(edit, &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(edit, &release);
    }
}

inline void replaceText(QLineEdit *edit, const QString &text)
{
    edit->selectAll();
    edit->del();
    typeInto(edit, text);
}

// A key press and release without text (Tab, Return), as the keyboard sends them.
inline void sendKey(QWidget *w, int key)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
    QApplication::sendEvent(w, &release);
}

// Types text into an editable list as the keyboard does: the field is emptied, then the keys go to the list,
// which hands them to its edit field.
inline void typeKeys(QComboBox *box, const QString &text)
{
    box->setFocus();
    box->lineEdit()->selectAll();
    box->lineEdit()->del();
    for (QChar c : text) {
        const int key = c.toUpper().unicode();
        const Qt::KeyboardModifiers mods = c.isUpper() ? Qt::ShiftModifier : Qt::NoModifier;
        QKeyEvent press(QEvent::KeyPress, key, mods, QString(c));
        QApplication::sendEvent(box, &press);
        QKeyEvent release(QEvent::KeyRelease, key, mods, QString(c));
        QApplication::sendEvent(box, &release);
    }
}

// Chooses an entry of a list as a user does (runs the activated handler).
inline void choose(QComboBox *box, const QString &text)
{
    const int index = box->findText(text);
    box->setCurrentIndex(index);
    Q_EMIT box->activated(index);
}

} // namespace dlgtest

/*
 * Builds the non-modal form-field tool window and inserts a named form field into the paged view
 * last given by setTargetView. The editor replaces the offered names through setFieldKeys. The
 * insert button reads the combo box text only at click time, so a listed key and a typed name are
 * handled alike.
 */
#include "reports/fWPFormularfeld.h"

#include "reports/FormEditCommands.h"
#include "wp/view/WpPagedView.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace kv {

TfrmWPFormularfeld::TfrmWPFormularfeld(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmWPFormularfeld"));
    setWindowTitle(QStringLiteral(" Formularfeld einfügen"));
    setWindowFlags(Qt::Tool | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setModal(false);

    auto *layout = new QVBoxLayout(this);
    auto *group = new QGroupBox(QStringLiteral("Feldname "), this);
    auto *g = new QVBoxLayout(group);
    auto *note = new QLabel(QStringLiteral("Formularfelder lassen sich im Formular-Modus direkt am Bildschirm "
                                           "ausfüllen, falls diese Möglichkeit im jeweiligen Programm vorgesehen ist."),
                            group);
    note->setWordWrap(true);
    note->setStyleSheet(QStringLiteral("color: gray"));
    g->addWidget(note);
    cbFeldname = new QComboBox(group);
    cbFeldname->setObjectName(QStringLiteral("cbFeldname"));
    // Editable so that any name can be typed; NoInsert keeps typed names out of the list, which
    // therefore holds only the keys last passed to setFieldKeys.
    cbFeldname->setEditable(true);
    cbFeldname->setMaxVisibleItems(20);
    cbFeldname->setInsertPolicy(QComboBox::NoInsert);
    cbFeldname->setToolTip(QStringLiteral("Feldnamen aus Liste auswählen\noder eigenen Feldnamen eingeben"));
    g->addWidget(cbFeldname);
    layout->addWidget(group);

    auto *buttons = new QHBoxLayout;
    btInsert = new QPushButton(QStringLiteral("Einfügen"), this);
    btInsert->setToolTip(QStringLiteral("Datenfeld an Cursorposition in Text einfügen"));
    btInsert->setDefault(true);
    btClose = new QPushButton(QStringLiteral("Schließen"), this);
    buttons->addStretch(1);
    buttons->addWidget(btInsert);
    buttons->addWidget(btClose);
    layout->addLayout(buttons);
    setMinimumWidth(340);

    // Starts with no entry and empty text, so an insert without a choice uses the name "Feld".
    cbFeldname->setCurrentIndex(-1);
    cbFeldname->setFocus();
    connect(btInsert, &QPushButton::clicked, this, &TfrmWPFormularfeld::btInsertClick);
    // Closing only hides the window, so the window and its target view survive until the next
    // show.
    connect(btClose, &QPushButton::clicked, this, &QDialog::hide);
}

void TfrmWPFormularfeld::setFieldKeys(const QStringList &keys)
{
    // clear() also wipes the edit text, so the typed name is saved first and put back afterwards;
    // index -1 keeps the new list from showing its first key instead.
    const QString typed = cbFeldname->currentText();
    cbFeldname->clear();
    cbFeldname->addItems(keys);
    cbFeldname->setCurrentIndex(-1);
    cbFeldname->setEditText(typed);
}

void TfrmWPFormularfeld::btInsertClick()
{
    // Without a target view, or with a read-only one, the click does nothing and shows no message.
    if (!m_view || m_view->isReadOnly())
        return;
    const QString typed = cbFeldname->currentText();
    const QString name = typed.isEmpty() ? QStringLiteral("Feld") : typed;
    // the form's window takes the keyboard back, so that typing goes on in the form behind the new field
    m_view->window()->activateWindow();
    m_view->setFocus();
    if (FormEditCommands::insertField(*m_view->richText(), m_view->editor(), name, true))
        m_view->edited();
}

} // namespace kv

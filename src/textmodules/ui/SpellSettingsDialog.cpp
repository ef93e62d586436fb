/*
 * A settings dialog for the spell check. The constructor shows the check-while-typing option, the
 * dictionary in use (or why none is available) and the sorted personal words. Removing a word only
 * takes it out of the list and records it in m_removed. Nothing reaches the checker or the
 * configuration until Execute sees the dialog accepted, so Cancel leaves the personal dictionary
 * and the setting unchanged.
 */
#include "textmodules/ui/SpellSettingsDialog.h"

#include "base/UiService.h"
#include "platform/spell/SpellChecker.h"
#include "platform/ui/DialogButtons.h"
#include "textmodules/ui/TextFieldSpelling.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

SpellSettingsDialog::SpellSettingsDialog(kv::SpellChecker &checker, QWidget *parent)
    : QDialog(parent), m_checker(checker)
{
    setWindowTitle(QStringLiteral("Rechtschreibprüfung Einstellungen"));
    setObjectName(QStringLiteral("SpellSettingsDialog"));
    auto *layout = new QVBoxLayout(this);
    cbCheckWhileTyping = new QCheckBox(QStringLiteral("Rechtschreibung während der Eingabe prüfen"), this);
    cbCheckWhileTyping->setObjectName(QStringLiteral("cbCheckWhileTyping"));
    cbCheckWhileTyping->setChecked(TextFieldSpelling::checkWhileTyping());
    layout->addWidget(cbCheckWhileTyping);

    auto *form = new QFormLayout;
    // With no dictionary, this row shows the checker's explanation instead of a file path.
    auto *dictionary = new QLabel(checker.isAvailable() ? QDir::toNativeSeparators(checker.dictionaryFile())
                                                        : checker.unavailableMessage(),
                                  this);
    dictionary->setWordWrap(true);
    form->addRow(QStringLiteral("Wörterbuch:"), dictionary);
    m_personalLabel = new QLabel(this);
    m_personalLabel->setWordWrap(true);
    form->addRow(QStringLiteral("Persönliches Wörterbuch:"), m_personalLabel);
    layout->addLayout(form);

    lbPersonalWords = new QListWidget(this);
    lbPersonalWords->setObjectName(QStringLiteral("lbPersonalWords"));
    QStringList words = checker.personalWords();
    // Sorted ignoring case; only the display order is affected, not the checker's own list.
    words.sort(Qt::CaseInsensitive);
    lbPersonalWords->addItems(words);
    lbPersonalWords->setMinimumHeight(120);
    btRemoveWord = new QPushButton(QStringLiteral("Wort &entfernen"), this);
    btRemoveWord->setObjectName(QStringLiteral("btRemoveWord"));
    btRemoveWord->setAutoDefault(false);
    // Disabled until a row is current; the currentRowChanged connection below keeps it in step.
    btRemoveWord->setEnabled(false);
    auto *wordRow = new QHBoxLayout;
    wordRow->addWidget(lbPersonalWords, 1);
    auto *side = new QVBoxLayout;
    side->addWidget(btRemoveWord);
    side->addStretch(1);
    wordRow->addLayout(side);
    layout->addLayout(wordRow);
    connect(lbPersonalWords, &QListWidget::currentRowChanged, this,
            [this](int row) { btRemoveWord->setEnabled(row >= 0); });
    connect(btRemoveWord, &QPushButton::clicked, this, &SpellSettingsDialog::removeSelectedWord);
    // Run after the list is filled, so the count matches the words shown.
    updatePersonalLabel();
    layout->addWidget(new QLabel(QStringLiteral("Namen der Schüler und die Wörter der Textbausteine gelten als "
                                                "bekannt."),
                                 this));
    layout->addWidget(kv::okCancelButtons(this));
    setMinimumWidth(460);
}

void SpellSettingsDialog::updatePersonalLabel()
{
    // The count comes from the list widget, so it drops as words are removed, before anything is
    // saved.
    m_personalLabel->setText(QStringLiteral("%1 (%2 Wörter)")
                                 .arg(QDir::toNativeSeparators(TextFieldSpelling::personalFile()))
                                 .arg(lbPersonalWords->count()));
}

void SpellSettingsDialog::removeSelectedWord()
{
    QListWidgetItem *item = lbPersonalWords->currentItem();
    if (!item)
        return;
    // Removal is deferred: the word is recorded for Execute, and deleting the item takes it out of
    // the list at once.
    m_removed.append(item->text());
    delete item;
    // After the delete another row may be current, or none, so the button's state is set again.
    btRemoveWord->setEnabled(lbPersonalWords->currentRow() >= 0);
    updatePersonalLabel();
}

bool SpellSettingsDialog::Execute()
{
    if (exec() != QDialog::Accepted)
        return false;
    for (const QString &word : std::as_const(m_removed)) {
        QString reason;
        // The first refused removal shows the checker's reason and stops the loop; the words after
        // it remain in the personal dictionary.
        if (!m_checker.removeFromPersonal(word, &reason)) {
            kv::ui().messageBox(reason, QStringLiteral("Rechtschreibprüfung"), kv::ButtonOk, kv::DialogIcon::Warning);
            break;
        }
    }
    // The typing setting is stored even when a removal was refused; if storing it does not
    // succeed, the message names the configuration file.
    if (!TextFieldSpelling::setCheckWhileTyping(cbCheckWhileTyping->isChecked()))
        kv::ui().messageBox(QStringLiteral("Die Einstellungen der Rechtschreibprüfung konnten nicht gespeichert "
                                           "werden:\n") +
                                QDir::toNativeSeparators(TextFieldSpelling::configFile()),
                            QStringLiteral("Rechtschreibprüfung"), kv::ButtonOk, kv::DialogIcon::Warning);
    // True whenever the dialog was accepted, even if a removal or the save did not succeed.
    return true;
}

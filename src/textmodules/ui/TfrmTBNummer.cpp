#include "textmodules/ui/TfrmTBNummer.h"

#include "textmodules/TKVTextbausteine.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace kv {

TfrmTBNummer::TfrmTBNummer(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Textbaustein einfügen"));
    setObjectName(QStringLiteral("TfrmTBNummer"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Bitte Textbaustein-Kürzel eingeben"), this));
    layout->addWidget(new QLabel(QStringLiteral("(mehrere Textbausteine durch \"+\"  verbinden)"), this));
    edTBCode = new QLineEdit(this);
    edTBCode->setObjectName(QStringLiteral("edTBCode"));
    edTBCode->installEventFilter(this);
    layout->addWidget(edTBCode);
    auto *row = new QHBoxLayout;
    row->addStretch(1);
    btnOK = new QPushButton(QStringLiteral("&OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("Abbrechen"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    row->addWidget(btnOK);
    row->addWidget(btnCancel);
    layout->addLayout(row);
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(edTBCode, &QLineEdit::textChanged, this, [this](const QString &t) { btnOK->setEnabled(!t.isEmpty()); });
    setMinimumWidth(320);
}

QChar TfrmTBNummer::filterChar(QChar c)
{
    const ushort u = c.unicode();
    if (c == QLatin1Char(',') || c == QLatin1Char('-') || c == QLatin1Char('.') || c == QLatin1Char('/') ||
        (u >= 9 && u <= 42))
        return QLatin1Char('+');
    return c;
}

bool TfrmTBNummer::eventFilter(QObject *object, QEvent *event)
{
    if (object == edTBCode && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            accept();
            return true;
        }
        // Escape carries the character 27 but means "Abbrechen"; it must reach the dialog, not become a "+".
        const QString t = key->text();
        if (t.size() == 1 && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) &&
            filterChar(t.at(0)) != t.at(0) && key->key() != Qt::Key_Backspace && key->key() != Qt::Key_Tab &&
            key->key() != Qt::Key_Escape) {
            edTBCode->insert(QString(filterChar(t.at(0))));
            return true;
        }
    }
    return QDialog::eventFilter(object, event);
}

bool TfrmTBNummer::Execute()
{
    edTBCode->clear();
    btnOK->setEnabled(false);
    edTBCode->setFocus();
    return exec() == QDialog::Accepted;
}

bool TfrmTBNummer::EnterKuerzel(QWidget *parent, QString *codes, QString *text)
{
    codes->clear();
    text->clear();
    TfrmTBNummer dlg(parent);
    if (!dlg.Execute())
        return false;
    *codes = dlg.edTBCode->text();
    *text = Textbausteine().InsertBausteine(*codes);
    return true;
}

} // namespace kv

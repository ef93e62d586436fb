#pragma once
// The text of a memo: an editor beside the list of report variables, each inserted as "[Name]" where the
// cursor stands.
#include <QDialog>
#include <QStringList>

class QListWidget;
class QPlainTextEdit;
class QPushButton;

namespace kv::report {

class FrMemoTextDialog : public QDialog
{
    Q_OBJECT

public:
    explicit FrMemoTextDialog(QWidget *parent = nullptr);

    // The names a template can ask the program for ("Schueler.Name", "Zeugnis.Klasse", ...).
    static QStringList reportVariables();

    void setVariables(const QStringList &names);
    void setText(const QString &text);
    QString text() const;
    // Inserts "[name]" at the cursor.
    void insertVariable(const QString &name);

    QPlainTextEdit *edText = nullptr;
    QListWidget *lbVariablen = nullptr;
    QPushButton *btEinfuegen = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool m_crlf = false;
};

} // namespace kv::report

#include "platform/ui/QtUiService.h"

#include <QApplication>
#include <QCheckBox>
#include <QCommandLinkButton>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QHash>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>

namespace kv {

namespace {

QIcon iconFor(DialogIcon icon)
{
    QStyle *style = QApplication::style();
    switch (icon) {
    case DialogIcon::Information:
        return style->standardIcon(QStyle::SP_MessageBoxInformation);
    case DialogIcon::Warning:
        return style->standardIcon(QStyle::SP_MessageBoxWarning);
    case DialogIcon::Error:
        return style->standardIcon(QStyle::SP_MessageBoxCritical);
    case DialogIcon::Question:
        return style->standardIcon(QStyle::SP_MessageBoxQuestion);
    case DialogIcon::Shield: {
        const QIcon shield = style->standardIcon(QStyle::SP_VistaShield);
        return shield.isNull() ? style->standardIcon(QStyle::SP_MessageBoxWarning) : shield;
    }
    case DialogIcon::Program:
        return QApplication::windowIcon();
    case DialogIcon::None:
        break;
    }
    return QIcon();
}

struct StandardDef
{
    int flag;
    int result;
    const char *text;
};

// Order of the standard buttons from left to right.
const StandardDef kStandard[] = {
    {ButtonYes, ResultYes, "&Ja"},
    {ButtonNo, ResultNo, "&Nein"},
    {ButtonOk, ResultOk, "OK"},
    {ButtonRetry, ResultRetry, "&Wiederholen"},
    {ButtonCancel, ResultCancel, "Abbrechen"},
    {ButtonClose, ResultClose, "&Schließen"},
};

QString htmlLines(const QString &text)
{
    QString html = text.toHtmlEscaped();
    html.replace(QStringLiteral("\r\n"), QStringLiteral("<br>"));
    html.replace(QLatin1Char('\r'), QStringLiteral("<br>"));
    html.replace(QLatin1Char('\n'), QStringLiteral("<br>"));
    return html;
}

} // namespace

QtUiService::QtUiService() = default;

// The wait window is not deleted here: the service outlives the application object.
QtUiService::~QtUiService() = default;

QString QtUiService::contentToHtml(const QString &content)
{
    QString html = htmlLines(content);
    static const QRegularExpression tags(QStringLiteral("&lt;(/?)(b|i|br)\\s*/?&gt;"),
                                         QRegularExpression::CaseInsensitiveOption);
    QString out;
    qsizetype last = 0;
    for (auto it = tags.globalMatch(html); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        out += QStringView(html).mid(last, m.capturedStart() - last);
        out += QLatin1Char('<') + m.captured(1) + m.captured(2).toLower() + QLatin1Char('>');
        last = m.capturedEnd();
    }
    out += QStringView(html).mid(last);
    return out;
}

int QtUiService::taskDialog(const TaskDialog &dialog, bool *verificationChecked)
{
    beforeQuestion();
    QDialog dlg(m_parent);
    dlg.setWindowTitle(dialog.title.isEmpty() ? m_product : dialog.title);
    auto *outer = new QVBoxLayout(&dlg);
    auto *top = new QHBoxLayout;
    outer->addLayout(top);
    const QIcon icon = iconFor(dialog.icon);
    if (!icon.isNull()) {
        auto *iconLabel = new QLabel(&dlg);
        iconLabel->setPixmap(icon.pixmap(32, 32));
        iconLabel->setAlignment(Qt::AlignTop);
        top->addWidget(iconLabel, 0, Qt::AlignTop);
    }
    auto *texts = new QVBoxLayout;
    top->addLayout(texts, 1);
    if (!dialog.instruction.isEmpty()) {
        auto *instr = new QLabel(&dlg);
        instr->setTextFormat(Qt::RichText);
        instr->setText(QStringLiteral("<b>") + htmlLines(dialog.instruction) + QStringLiteral("</b>"));
        QFont f = instr->font();
        f.setPointSizeF(f.pointSizeF() * 1.2);
        instr->setFont(f);
        instr->setWordWrap(true);
        texts->addWidget(instr);
    }
    if (!dialog.content.isEmpty()) {
        auto *content = new QLabel(&dlg);
        content->setTextFormat(Qt::RichText);
        content->setText(contentToHtml(dialog.content));
        content->setWordWrap(true);
        content->setTextInteractionFlags(Qt::TextSelectableByMouse);
        content->setMinimumWidth(360);
        texts->addWidget(content);
    }
    QCheckBox *verify = nullptr;
    if (!dialog.verificationText.isEmpty()) {
        verify = new QCheckBox(dialog.verificationText, &dlg);
        verify->setChecked(dialog.verificationChecked);
    }

    int result = 0;
    QHash<QAbstractButton *, int> ids;
    QAbstractButton *defaultButton = nullptr;
    auto *commandLinks = new QVBoxLayout;
    auto *row = new QHBoxLayout;
    row->addStretch(1);
    for (const TaskButton &b : dialog.buttons) {
        QAbstractButton *button = nullptr;
        if (dialog.commandLinks) {
            button = new QCommandLinkButton(b.text, &dlg);
            commandLinks->addWidget(button);
        } else {
            // Enter answers with the button that has the keyboard: the default button until Tab, Shift+Tab or an
            // arrow key moves the keyboard to another one, as in a task dialog of the system
            button = new QPushButton(b.text, &dlg);
            row->addWidget(button);
        }
        ids.insert(button, b.id);
        if (b.id == dialog.defaultButton || (!defaultButton && dialog.defaultButton == 0))
            defaultButton = button;
    }
    for (const StandardDef &s : kStandard) {
        if (!(dialog.standardButtons & s.flag))
            continue;
        auto *push = new QPushButton(QString::fromUtf8(s.text), &dlg);
        row->addWidget(push);
        ids.insert(push, s.result);
        if (s.result == dialog.defaultButton || (!defaultButton && dialog.defaultButton == 0))
            defaultButton = push;
    }
    texts->addLayout(commandLinks);
    if (verify)
        outer->addWidget(verify);
    outer->addLayout(row);
    if (!dialog.footer.isEmpty()) {
        auto *line = new QFrame(&dlg);
        line->setFrameShape(QFrame::HLine);
        outer->addWidget(line);
        auto *footer = new QLabel(contentToHtml(dialog.footer), &dlg);
        footer->setTextFormat(Qt::RichText);
        footer->setWordWrap(true);
        outer->addWidget(footer);
    }
    if (ids.isEmpty()) {
        auto *ok = new QPushButton(QStringLiteral("OK"), &dlg);
        row->addWidget(ok);
        ids.insert(ok, ResultOk);
        defaultButton = ok;
    }
    for (auto it = ids.constBegin(); it != ids.constEnd(); ++it) {
        QAbstractButton *button = it.key();
        const int id = it.value();
        QObject::connect(button, &QAbstractButton::clicked, &dlg, [&dlg, &result, id] {
            result = id;
            dlg.accept();
        });
    }
    if (defaultButton) {
        if (auto *push = qobject_cast<QPushButton *>(defaultButton))
            push->setDefault(true);
        defaultButton->setFocus();
    }

    if (dlg.exec() != QDialog::Accepted) {
        // Close box or Escape: Cancel when offered, else the custom "Abbrechen", else Cancel.
        result = ResultCancel;
        if (!(dialog.standardButtons & ButtonCancel))
            for (const TaskButton &b : dialog.buttons)
                if (QString(b.text).remove(QLatin1Char('&')).compare(QLatin1String("Abbrechen"), Qt::CaseInsensitive) ==
                    0)
                    result = b.id;
    }
    if (verificationChecked)
        *verificationChecked = verify ? verify->isChecked() : dialog.verificationChecked;
    return result;
}

int QtUiService::messageBox(const QString &text, const QString &caption, int buttons, DialogIcon icon, bool beepFirst)
{
    beforeQuestion();
    if (beepFirst)
        beep();
    QMessageBox box(m_parent);
    box.setWindowTitle(caption.isEmpty() ? m_product : caption);
    box.setTextFormat(Qt::PlainText);
    QString plain = text;
    plain.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    box.setText(plain);
    switch (icon) {
    case DialogIcon::Information:
        box.setIcon(QMessageBox::Information);
        break;
    case DialogIcon::Warning:
    case DialogIcon::Shield:
        box.setIcon(QMessageBox::Warning);
        break;
    case DialogIcon::Error:
        box.setIcon(QMessageBox::Critical);
        break;
    case DialogIcon::Question:
        box.setIcon(QMessageBox::Question);
        break;
    case DialogIcon::Program:
        box.setIconPixmap(QApplication::windowIcon().pixmap(48, 48));
        break;
    case DialogIcon::None:
        break;
    }
    static const QHash<int, QMessageBox::StandardButton> qtButton{
        {ButtonOk, QMessageBox::Ok},         {ButtonYes, QMessageBox::Yes},     {ButtonNo, QMessageBox::No},
        {ButtonCancel, QMessageBox::Cancel}, {ButtonRetry, QMessageBox::Retry}, {ButtonClose, QMessageBox::Close},
    };
    QHash<QAbstractButton *, int> ids;
    if (buttons == ButtonNone)
        buttons = ButtonOk;
    for (const StandardDef &s : kStandard) {
        if (!(buttons & s.flag))
            continue;
        QAbstractButton *b = box.addButton(qtButton.value(s.flag));
        b->setText(QString::fromUtf8(s.text));
        ids.insert(b, s.result);
    }
    box.exec();
    QAbstractButton *clicked = box.clickedButton();
    if (clicked && ids.contains(clicked))
        return ids.value(clicked);
    if (buttons & ButtonCancel)
        return ResultCancel;
    if (buttons & ButtonNo)
        return ResultNo;
    return (buttons & ButtonOk) ? ResultOk : ResultCancel;
}

void QtUiService::beep()
{
    QApplication::beep();
}

bool QtUiService::inputText(const QString &caption, const QString &prompt, QString &value)
{
    beforeQuestion();
    bool ok = false;
    const QString v =
        QInputDialog::getText(m_parent, caption.isEmpty() ? m_product : caption, prompt, QLineEdit::Normal, value, &ok);
    if (ok)
        value = v;
    return ok;
}

bool QtUiService::inputPassword(const QString &caption, const QString &prompt, QString &value)
{
    beforeQuestion();
    QDialog dlg(m_parent);
    dlg.setWindowTitle(QStringLiteral("Bitte Kennwort eingeben"));
    auto *outer = new QVBoxLayout(&dlg);
    outer->setContentsMargins(0, 0, 0, 8);
    auto *panel = new QFrame(&dlg);
    panel->setAutoFillBackground(true);
    QPalette pal = panel->palette();
    pal.setColor(QPalette::Window, QColor(0xDC, 0xE8, 0xF8));
    pal.setColor(QPalette::WindowText, Qt::black);
    panel->setPalette(pal);
    auto *panelLayout = new QHBoxLayout(panel);
    auto *iconLabel = new QLabel(panel);
    iconLabel->setPixmap(iconFor(DialogIcon::Shield).pixmap(32, 32));
    panelLayout->addWidget(iconLabel, 0, Qt::AlignTop);
    auto *lbText = new QLabel(panel);
    lbText->setObjectName(QStringLiteral("lbText"));
    lbText->setWordWrap(true);
    lbText->setMinimumWidth(320);
    lbText->setText(prompt.isEmpty()
                        ? QStringLiteral("Die gewünschte Funktion ist nur für Personen mit entsprechender "
                                         "Berechtigung verfügbar. Bitte geben Sie das gültige Kennwort ein.")
                        : prompt);
    panelLayout->addWidget(lbText, 1);
    outer->addWidget(panel);

    auto *body = new QVBoxLayout;
    body->setContentsMargins(12, 4, 12, 0);
    auto *lbTitel = new QLabel(caption.isEmpty() ? QStringLiteral("Administratorkennwort") : caption, &dlg);
    lbTitel->setObjectName(QStringLiteral("lbTitel"));
    body->addWidget(lbTitel);
    auto *ePW = new QLineEdit(&dlg);
    ePW->setObjectName(QStringLiteral("ePW"));
    ePW->setEchoMode(QLineEdit::Password);
    lbTitel->setBuddy(ePW);
    body->addWidget(ePW);
    auto *row = new QHBoxLayout;
    row->addStretch(1);
    auto *ok = new QPushButton(QStringLiteral("&OK"), &dlg);
    ok->setDefault(true);
    row->addWidget(ok);
    body->addLayout(row);
    outer->addLayout(body);
    QObject::connect(ok, &QPushButton::clicked, &dlg, &QDialog::accept);
    ePW->setFocus();

    const bool accepted = dlg.exec() == QDialog::Accepted;
    if (accepted)
        value = ePW->text();
    ePW->clear();
    return accepted;
}

int QtUiService::chooseItem(const QString &caption, const QString &prompt, const QStringList &items, int current)
{
    beforeQuestion();
    bool ok = false;
    const QString v = QInputDialog::getItem(m_parent, caption.isEmpty() ? m_product : caption, prompt, items,
                                            qBound(0, current, qMax(0, int(items.size()) - 1)), false, &ok);
    return ok ? int(items.indexOf(v)) : -1;
}

QStringList QtUiService::qtFilters(const QString &filter)
{
    QStringList out;
    const QStringList parts = filter.split(QLatin1Char('|'));
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString desc = parts.at(i).trimmed();
        QStringList patterns = parts.at(i + 1).split(QLatin1Char(';'), Qt::SkipEmptyParts);
        for (QString &p : patterns)
            p = p.trimmed();
        // Qt reads the patterns from the last parentheses; a description's own pattern text is dropped.
        const int paren = desc.lastIndexOf(QLatin1Char('('));
        if (paren > 0 && desc.endsWith(QLatin1Char(')')))
            desc = desc.left(paren).trimmed();
        out << desc + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
    }
    if (out.isEmpty() && !filter.trimmed().isEmpty())
        out << filter.trimmed();
    return out;
}

QString QtUiService::suffixForFilter(const QString &filter, int filterIndex, const QString &requested)
{
    if (!requested.isEmpty())
        return requested;
    const QStringList parts = filter.split(QLatin1Char('|'));
    const int at = (filterIndex - 1) * 2 + 1;
    if (filterIndex < 1 || at >= parts.size())
        return QString();
    for (const QString &p : parts.at(at).split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QString t = p.trimmed();
        const QString ext = t.startsWith(QLatin1String("*.")) ? t.mid(2) : QString();
        if (!ext.isEmpty() && !ext.contains(QLatin1Char('*')) && !ext.contains(QLatin1Char('?')))
            return ext;
    }
    return QString();
}

QString QtUiService::startFolder(const QString &folder)
{
    // The file dialog takes a folder that is not there as the name of a file: the teacher would find that name,
    // a Windows path or a folder the program does not ship, in the name field. It starts in the nearest folder
    // that exists instead, and where the given one is no path of this system, in its own default folder.
    if (folder.isEmpty() || QFileInfo::exists(folder))
        return folder;
    if (!QDir::isAbsolutePath(folder) || folder.contains(QLatin1Char('\\')))
        return QString();
    QString path = QDir::cleanPath(folder);
    while (!QFileInfo(path).isDir()) {
        const QString parent = QFileInfo(path).path();
        if (parent == path)
            return QString();
        path = parent;
    }
    return path;
}

QString QtUiService::fileDialog(FileDialogRequest &request, bool save)
{
    beforeQuestion();
    QFileDialog dlg(m_parent, request.title, startFolder(request.initialDir));
    dlg.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dlg.setFileMode(save ? QFileDialog::AnyFile
                         : (request.fileMustExist ? QFileDialog::ExistingFile : QFileDialog::AnyFile));
    const QStringList filters = qtFilters(request.filter);
    if (!filters.isEmpty()) {
        dlg.setNameFilters(filters);
        const int idx = qBound(1, request.filterIndex, int(filters.size()));
        dlg.selectNameFilter(filters.at(idx - 1));
    }
    if (save) {
        dlg.setDefaultSuffix(suffixForFilter(request.filter, request.filterIndex, request.defaultSuffix));
        if (!request.overwritePrompt)
            dlg.setOption(QFileDialog::DontConfirmOverwrite, true);
        QObject::connect(&dlg, &QFileDialog::filterSelected, &dlg, [&dlg, &request, filters](const QString &f) {
            const int i = int(filters.indexOf(f));
            if (i >= 0)
                dlg.setDefaultSuffix(suffixForFilter(request.filter, i + 1, request.defaultSuffix));
        });
    }
    if (!request.fileName.isEmpty())
        dlg.selectFile(request.fileName);
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty())
        return QString();
    const int chosen = int(filters.indexOf(dlg.selectedNameFilter()));
    if (chosen >= 0)
        request.filterIndex = chosen + 1;
    request.fileName = dlg.selectedFiles().first();
    return request.fileName;
}

QString QtUiService::openFileName(FileDialogRequest &request)
{
    return fileDialog(request, false);
}

QString QtUiService::saveFileName(FileDialogRequest &request)
{
    return fileDialog(request, true);
}

QString QtUiService::chooseFolder(const QString &caption, const QString &startDir)
{
    beforeQuestion();
    return QFileDialog::getExistingDirectory(m_parent, caption, startDir);
}

void QtUiService::showWait(const QString &text)
{
    ++m_waitDepth;
    if (!m_wait) {
        auto *w = new QFrame(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
        w->setAttribute(Qt::WA_ShowWithoutActivating);
        w->setObjectName(QStringLiteral("frmKVWaitInfo"));
        w->setFixedSize(318, 90);
        w->setStyleSheet(QStringLiteral("#frmKVWaitInfo { background: white; border: 4px solid black; }"));
        auto *layout = new QVBoxLayout(w);
        layout->setContentsMargins(10, 8, 10, 8);
        auto *caption = new QLabel(QStringLiteral("Bitte warten!"), w);
        QFont f = caption->font();
        f.setBold(true);
        f.setPointSizeF(f.pointSizeF() * 1.3);
        caption->setFont(f);
        caption->setAlignment(Qt::AlignCenter);
        layout->addWidget(caption);
        auto *label = new QLabel(w);
        label->setObjectName(QStringLiteral("lbText"));
        label->setAlignment(Qt::AlignCenter);
        label->setWordWrap(true);
        layout->addWidget(label);
        m_wait = w;
        m_waitText = label;
    }
    m_waitText->setText(text);
    const QWidget *anchor = m_parent ? m_parent->window() : nullptr;
    QRect area = anchor ? anchor->frameGeometry() : QRect();
    if (!area.isValid() && QGuiApplication::primaryScreen())
        area = QGuiApplication::primaryScreen()->availableGeometry();
    if (area.isValid())
        m_wait->move(area.center() - QPoint(m_wait->width() / 2, m_wait->height() / 2));
    m_wait->show();
    m_wait->raise();
    m_wait->repaint();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void QtUiService::hideWait()
{
    if (m_waitDepth == 0)
        return;
    if (--m_waitDepth > 0)
        return;
    if (m_wait) {
        m_wait->close();
        m_wait->deleteLater();
    }
    m_wait = nullptr;
    m_waitText = nullptr;
}

void QtUiService::setBusy(bool busy)
{
    if (busy) {
        ++m_busyDepth;
        QApplication::setOverrideCursor(Qt::WaitCursor);
    } else if (m_busyDepth > 0) {
        --m_busyDepth;
        QApplication::restoreOverrideCursor();
    }
}

void QtUiService::beforeQuestion()
{
    if (m_beforeQuestion)
        m_beforeQuestion();
}

QtUiService &InstallQtUi()
{
    static QtUiService service;
    setUi(&service);
    return service;
}

} // namespace kv

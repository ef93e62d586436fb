#include "mainwindow/DataDialogFields.h"

#include "core/KVMail.h"
#include "core/KVText.h"
#include "mainwindow/DataDialogHooks.h"
#include "platform/system/MailClient.h"
#include "platform/ui/TitleBand.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QRegularExpression>
#include <QToolButton>

namespace kv::dialogfields {

namespace {

const QStringList &personalNames()
{
    static const QStringList names = {QStringLiteral("Religion"), QStringLiteral("Staat"), QStringLiteral("Strasse"),
                                      QStringLiteral("PLZ"),      QStringLiteral("Ort"),   QStringLiteral("Telefon"),
                                      QStringLiteral("Fax"),      QStringLiteral("EMail"), QStringLiteral("EB1"),
                                      QStringLiteral("EB2")};
    return names;
}

} // namespace

QString personalField(const QString &personal, const QString &name)
{
    const int index = personalNames().indexOf(name);
    if (index < 0)
        return QString();
    return GetField(personal, QLatin1Char('#'), index + 1);
}

QString withoutHash(const QString &text)
{
    QString result = text;
    result.replace(QLatin1Char('#'), QLatin1Char(' '));
    return result;
}

QString singleLine(const QString &text)
{
    const auto control = [](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7F; };
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && control(text.at(begin)))
        ++begin;
    while (end > begin && control(text.at(end - 1)))
        --end;
    QString out;
    out.reserve(end - begin);
    for (qsizetype i = begin; i < end; ++i) {
        if (!control(text.at(i)))
            out += text.at(i);
        else if (!control(text.at(i - 1)))
            out += QLatin1Char(' ');
    }
    return out;
}

QString mergePersonalData(const QString &existing, const QStringList &streetToEb2)
{
    QStringList parts = existing.isEmpty() ? QStringList() : existing.split(QLatin1Char('#'));
    while (parts.size() < 10)
        parts.append(QString());
    for (int i = 0; i < 8; ++i)
        parts[2 + i] = withoutHash(streetToEb2.value(i).trimmed()).trimmed();
    // Parts beyond the tenth that are empty carry nothing worth keeping.
    while (parts.size() > 10 && parts.last().isEmpty())
        parts.removeLast();
    return parts.join(QLatin1Char('#'));
}

QString paddedDate(const QString &text)
{
    static const QRegularExpression shortDate(QStringLiteral("^\\s*(\\d{1,2})\\.(\\d{1,2})\\.(\\d{4})\\s*$"));
    const QRegularExpressionMatch m = shortDate.match(text);
    if (!m.hasMatch())
        return text;
    return QStringLiteral("%1.%2.%3")
        .arg(m.captured(1).toInt(), 2, 10, QLatin1Char('0'))
        .arg(m.captured(2).toInt(), 2, 10, QLatin1Char('0'))
        .arg(m.captured(3));
}

QString emptyMaskedDate()
{
    return QStringLiteral("  .  .    ");
}

QString storedFileName(const QString &path)
{
    QString p = path;
    p.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return QFileInfo(p).fileName();
}

QString relativeFormPath(const QString &formsDir, const QString &file)
{
    if (file.isEmpty())
        return QString();
    const QString base = QDir::cleanPath(QFileInfo(formsDir).absoluteFilePath());
    const QString target = QDir::cleanPath(QFileInfo(file).absoluteFilePath());
    QString rel = QDir(base).relativeFilePath(target);
    if (rel.isEmpty() || rel == QLatin1String(".") || rel.startsWith(QLatin1String("../")) ||
        rel == QLatin1String("..") || QDir::isAbsolutePath(rel))
        return QString();
    rel.replace(QLatin1Char('/'), QLatin1Char('\\'));
    return rel.left(300);
}

bool isPlainMailAddress(const QString &address)
{
    return MailClient::isPlainAddress(address);
}

int defaultSendMail(const MailRequest &request)
{
    const QString recipient = isPlainMailAddress(request.recipientAddress) ? request.recipientAddress : QString();
    return SendMail(request.subject, request.body, request.attachment, QString(), QString(), QString(), recipient,
                    request.showDialog);
}

QLabel *titleBand(const QString &text)
{
    return TitleBand(text);
}

QToolButton *toolButton(const QString &name, const QString &caption, const QString &hint)
{
    auto *button = new QToolButton;
    button->setObjectName(name);
    button->setText(caption);
    button->setToolTip(hint);
    button->setMinimumSize(28, 26);
    return button;
}

} // namespace kv::dialogfields

#include "textmodules/TKVTextbausteine.h"

#include "base/AtomicFile.h"
#include "core/KVFile.h"
#include "core/KVProg.h"
#include "textmodules/TbsFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <algorithm>
#include <utility>

namespace kv {

namespace {

const QString kDeletedArea = QStringLiteral("*DEL*");
const QString kSampleName = QStringLiteral("Mustertextbausteine.tbs");

const QString kMsgDamaged = QStringLiteral("Fehler: Die Textbausteindatei konnte nicht vollständig eingelesen werden, "
                                           "weil sie beschädigt ist oder ein ungültige Format hat.");
const QString kMsgWrongFormat = QStringLiteral("ungültiges Format der Textbausteindatei");
const QString kMsgSaveFailed = QStringLiteral("Die Textbausteindatei konnte nicht gespeichert werden!\r\r");

enum class ReadOutcome { Ok, CannotOpen, TooLarge, WrongIdentifier, Damaged };

// Reads a whole .tbs file; the size is checked before anything is read.
ReadOutcome readTbs(const QString &fileName, const QString &kennung, TbsFile::ReadResult &result, QString &error)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("Die Textbausteindatei \"%1\" kann nicht geöffnet werden: %2")
                    .arg(QDir::toNativeSeparators(fileName), file.errorString());
        return ReadOutcome::CannotOpen;
    }
    if (file.size() > TbsFile::maxFileSize)
        return ReadOutcome::TooLarge;
    // Only the bytes the file really has are allocated.
    const QByteArray data = file.read(file.size());
    result = TbsFile::read(data, kennung);
    switch (result.status) {
    case TbsFile::Status::Ok:
        return ReadOutcome::Ok;
    case TbsFile::Status::WrongIdentifier:
        return ReadOutcome::WrongIdentifier;
    case TbsFile::Status::Damaged:
        break;
    }
    return ReadOutcome::Damaged;
}

bool sameContent(const QString &a, const QString &b)
{
    QFile fa(a), fb(b);
    if (!fa.open(QIODevice::ReadOnly) || !fb.open(QIODevice::ReadOnly) || fa.size() != fb.size())
        return false;
    return fa.readAll() == fb.readAll();
}

bool isBlank(const QString &text)
{
    for (const QChar c : text)
        if (c.unicode() > 32)
            return false;
    return true;
}

} // namespace

TKVTextbausteine::TKVTextbausteine() : Kennung(QString::fromLatin1(TbsFile::defaultKennung)) {}

TKVTextbausteine::~TKVTextbausteine() = default;

QString TKVTextbausteine::programDir() const
{
    if (!m_programDir.isEmpty())
        return m_programDir;
    return kv::Prog().ProgramDir();
}

int TKVTextbausteine::indexOf(const TKVTextbaustein *module) const
{
    for (size_t i = 0; i < m_items.size(); ++i)
        if (m_items[i].get() == module)
            return int(i);
    return -1;
}

TKVTextbaustein *TKVTextbausteine::append(std::unique_ptr<TKVTextbaustein> module)
{
    m_items.push_back(std::move(module));
    return m_items.back().get();
}

void TKVTextbausteine::removeAt(int index)
{
    if (index < 0 || index >= count())
        return;
    if (Aktuell == m_items[size_t(index)].get())
        Aktuell = nullptr;
    m_items.erase(m_items.begin() + index);
}

void TKVTextbausteine::move(int from, int to)
{
    if (from < 0 || from >= count() || to < 0 || to >= count() || from == to)
        return;
    auto item = std::move(m_items[size_t(from)]);
    m_items.erase(m_items.begin() + from);
    m_items.insert(m_items.begin() + to, std::move(item));
}

void TKVTextbausteine::clear()
{
    Aktuell = nullptr;
    m_items.clear();
}

std::vector<const TKVTextbaustein *> TKVTextbausteine::constItems() const
{
    std::vector<const TKVTextbaustein *> out;
    out.reserve(m_items.size());
    for (const auto &m : m_items)
        out.push_back(m.get());
    return out;
}

// A file that could not be read completely is kept as FileName + ".defekt" before anything overwrites it.
bool TKVTextbausteine::secureDamagedFile(QString *copy)
{
    const QString damaged = m_unsecuredDamagedFile;
    if (damaged.isEmpty())
        return true;
    if (!QFileInfo::exists(damaged)) {
        m_unsecuredDamagedFile.clear();
        return true;
    }
    QString target = damaged + QStringLiteral(".defekt");
    for (int n = 2; QFileInfo::exists(target); ++n) {
        if (sameContent(damaged, target)) {
            m_unsecuredDamagedFile.clear();
            if (copy)
                *copy = target;
            return true;
        }
        if (n > 99)
            return false;
        target = damaged + QStringLiteral(".%1.defekt").arg(n);
    }
    if (!kv::CopyFileStreams(damaged, target))
        return false;
    m_unsecuredDamagedFile.clear();
    if (copy)
        *copy = target;
    return true;
}

TextModuleFileResult TKVTextbausteine::loadOnce(bool *fileMissing)
{
    clear();
    *fileMissing = false;
    TextModuleFileResult r;
    if (!QFileInfo::exists(FileName)) {
        *fileMissing = true;
        return r;
    }
    TbsFile::ReadResult result;
    QString error;
    const ReadOutcome outcome = readTbs(FileName, Kennung, result, error);
    if (outcome == ReadOutcome::CannotOpen) {
        // Never overwrite a file whose content is unknown.
        m_unsecuredDamagedFile = FileName;
        r.ok = false;
        r.error = error;
        r.addError(error);
        return r;
    }
    if (outcome != ReadOutcome::Ok) {
        m_unsecuredDamagedFile = FileName;
        QString text = kMsgDamaged;
        QString copy;
        if (secureDamagedFile(&copy))
            text += QStringLiteral("\n\nDie Datei bleibt als Kopie erhalten:\n%1").arg(QDir::toNativeSeparators(copy));
        r.ok = false;
        r.error = kMsgDamaged;
        r.addError(text);
        return r;
    }
    // read whole now (a file that could not be opened before, say): nothing of it needs a copy any more
    if (m_unsecuredDamagedFile == FileName)
        m_unsecuredDamagedFile.clear();
    for (auto &m : result.modules)
        m_items.push_back(std::move(m));
    return r;
}

TextModuleFileResult TKVTextbausteine::LoadFromFile()
{
    bool missing = false;
    TextModuleFileResult r = loadOnce(&missing);
    if (missing) {
        const QString sample = QDir(programDir()).filePath(kSampleName);
        if (QFileInfo::exists(sample)) {
            TextModuleFileResult saved = SaveToFile();
            if (saved.ok) {
                r.messages += ImportFromFile(sample, false).messages;
                r.messages += SaveToFile().messages;
                const TextModuleFileResult loaded = loadOnce(&missing);
                r.ok = loaded.ok;
                r.error = loaded.error;
                r.messages += loaded.messages;
            } else {
                saved.reportFailure(false);
                r = saved;
            }
        }
    }
    UpdateBereiche();
    return r;
}

TextModuleFileResult TKVTextbausteine::SaveToFile()
{
    TextModuleFileResult r;
    r.ok = false;
    if (FileName.isEmpty()) {
        r.error = QStringLiteral("Für die Textbausteine ist keine Datei angegeben.");
        return r;
    }
    if (m_unsecuredDamagedFile == FileName) {
        if (!secureDamagedFile()) {
            r.error = QStringLiteral("Die Textbausteindatei \"%1\" wird nicht überschrieben, weil sie nicht "
                                     "vollständig gelesen werden konnte und keine Sicherungskopie davon "
                                     "angelegt werden kann.")
                          .arg(QDir::toNativeSeparators(FileName));
            r.addError(r.error, true);
            return r;
        }
    }
    const QFileInfo info(FileName);
    QDir().mkpath(info.absolutePath());
    kv::AtomicFile file(FileName);
    if (!file.open()) {
        r.error = QStringLiteral("Die Textbausteindatei \"%1\" kann nicht angelegt werden: %2")
                      .arg(QDir::toNativeSeparators(FileName), file.errorString());
        return r;
    }
    if (!file.write(TbsFile::write(Kennung, constItems())) || !file.commit()) {
        // The reason the system gave (a full disk, missing rights), as every other save tells it.
        r.error = kMsgSaveFailed + file.errorString() + QStringLiteral("\rDie bisherige Datei bleibt erhalten.");
        r.addError(r.error, true);
        return r;
    }
    r.ok = true;
    return r;
}

void TKVTextbausteine::AddBaustein(const QString &kuerzel, const QString &text, const QString &bereich, int wertung)
{
    TKVTextbaustein *m = nullptr;
    const int index = IndexOfKuerzel(kuerzel);
    if (index >= 0) {
        m = at(index);
    } else {
        m = append(std::make_unique<TKVTextbaustein>());
    }
    m->Kuerzel = kuerzel;
    m->Text = text;
    m->Bereich = bereich;
    m->Wertung = wertung;
}

int TKVTextbausteine::IndexOfKuerzel(const QString &kuerzel) const
{
    for (size_t i = 0; i < m_items.size(); ++i)
        if (m_items[i]->Kuerzel == kuerzel)
            return int(i);
    return -1;
}

QString TKVTextbausteine::GetText(const QString &kuerzel) const
{
    const int index = IndexOfKuerzel(kuerzel);
    return index >= 0 ? at(index)->Text : QString();
}

void TKVTextbausteine::SortBausteine()
{
    std::vector<std::pair<QByteArray, std::unique_ptr<TKVTextbaustein>>> keyed;
    keyed.reserve(m_items.size());
    for (auto &m : m_items) {
        QByteArray key = m->sortKeyBytes();
        keyed.emplace_back(std::move(key), std::move(m));
    }
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto &a, const auto &b) {
        return std::lexicographical_compare(a.first.begin(), a.first.end(), b.first.begin(), b.first.end(),
                                            [](char x, char y) { return quint8(x) < quint8(y); });
    });
    for (size_t i = 0; i < keyed.size(); ++i)
        m_items[i] = std::move(keyed[i].second);
}

void TKVTextbausteine::UpdateBereiche()
{
    Bereiche.clear();
    QSet<QString> seen;
    for (const auto &m : m_items) {
        if (m->Bereich.isEmpty())
            continue;
        const QString folded = m->Bereich.toCaseFolded();
        if (seen.contains(folded))
            continue;
        seen.insert(folded);
        Bereiche.append(m->Bereich);
    }
}

QString TKVTextbausteine::ExpandKuerzel(const QString &kuerzelListe) const
{
    const QStringList codes = kuerzelListe.split(QLatin1Char('+'));
    QString out;
    for (int i = 0; i < codes.size(); ++i) {
        if (i > 0)
            out += QLatin1Char(' ');
        out += GetText(codes.at(i));
    }
    return out;
}

QString TKVTextbausteine::InsertBausteine(const QString &kuerzelListe) const
{
    return ReplaceTextvariablen(ExpandKuerzel(kuerzelListe));
}

TextModuleFileResult TKVTextbausteine::ImportFromFile(const QString &fileName, bool showMessage, bool replaceAll)
{
    TextModuleFileResult r;
    r.ok = false;
    if (!QFileInfo::exists(fileName) || !QFileInfo::exists(FileName))
        return r;
    TbsFile::ReadResult result;
    QString error;
    const ReadOutcome outcome = readTbs(fileName, Kennung, result, error);
    if (outcome == ReadOutcome::CannotOpen) {
        r.error = error;
        r.addError(error);
        return r;
    }
    if (outcome == ReadOutcome::WrongIdentifier) {
        r.error = kMsgWrongFormat;
        if (showMessage)
            r.addNote(kMsgWrongFormat);
        return r;
    }
    const bool damaged = outcome != ReadOutcome::Ok;
    if (damaged) {
        r.error = QStringLiteral("Die Textbausteindatei \"%1\" konnte nicht vollständig eingelesen werden, "
                                 "weil sie beschädigt ist.")
                      .arg(QDir::toNativeSeparators(fileName));
        if (replaceAll || outcome == ReadOutcome::TooLarge) {
            r.addError(r.error + QStringLiteral("\n\nDie vorhandenen Textbausteine bleiben unverändert."));
            return r;
        }
    }
    if (replaceAll)
        clear();

    for (auto &m : result.modules) {
        const int index = IndexOfKuerzel(m->Kuerzel);
        if (index >= 0) {
            if (Aktuell == m_items[size_t(index)].get())
                Aktuell = nullptr;
            m_items[size_t(index)] = std::move(m);
            ++r.updated;
        } else if (!isBlank(m->Text)) {
            m_items.push_back(std::move(m));
            ++r.added;
        }
    }
    if (damaged) {
        // Modules read before the damage stay, as with any partly readable source.
        r.addError(r.error);
        return r;
    }
    SortBausteine();
    r.ok = true;
    r.addBeep();
    if (showMessage) {
        const QString crlf = QStringLiteral("\r\n");
        r.addNote(QString::number(r.added) + QStringLiteral("  neue(r) Textbaustein(e) eingefügt") + crlf +
                  QString::number(r.updated) + QStringLiteral("  vorhandene(r) Textbaustein(e) aktualisiert") + crlf);
    }
    return r;
}

std::vector<int> TKVTextbausteine::filteredIndexes(const QString &bereich, int wertung, bool nurMarkierte) const
{
    std::vector<int> out;
    for (size_t i = 0; i < m_items.size(); ++i) {
        const TKVTextbaustein &m = *m_items[i];
        if ((bereich.isEmpty() || m.Bereich == bereich) && (wertung == 0 || m.Wertung == wertung) &&
            (!nurMarkierte || m.Markiert))
            out.push_back(int(i));
    }
    return out;
}

TextModuleFileResult TKVTextbausteine::ExportToFile(const QString &bereich, int wertung, bool nurMarkierte,
                                                    const QString &fileName)
{
    TextModuleFileResult nothing;
    nothing.ok = false;
    if (fileName.isEmpty())
        return nothing;
    const QString area = bereich.toLower() == QStringLiteral("<alle>") ? QString() : bereich;
    TKVTextbausteine selection;
    selection.Kennung = QString::fromLatin1(TbsFile::defaultKennung);
    selection.FileName = fileName;
    for (const int i : filteredIndexes(area, wertung, nurMarkierte)) {
        const TKVTextbaustein *m = at(i);
        selection.AddBaustein(m->Kuerzel, m->Text, m->Bereich, m->Wertung);
    }
    if (selection.isEmpty())
        return nothing;
    return selection.SaveToFile();
}

TextModuleFileResult TKVTextbausteine::DeleteBereich(const QString &bereich)
{
    std::vector<std::pair<TKVTextbaustein *, QString>> dropped;
    for (const auto &m : m_items)
        if (m->Bereich == bereich) {
            dropped.emplace_back(m.get(), m->Bereich);
            m->Bereich = kDeletedArea;
        }
    TextModuleFileResult saved = SaveToFile();
    if (!saved.ok) {
        // Reloading now would bring back the old file (or none) without a word; the modules keep their area.
        for (const auto &[m, area] : dropped)
            m->Bereich = area;
        saved.reportFailure(true);
        return saved;
    }
    TextModuleFileResult loaded = LoadFromFile();
    BereichFilter.clear();
    WertungFilter = 0;
    return loaded;
}

void TKVTextbausteine::RenameBereich(const QString &bereichAlt, const QString &bereichNeu)
{
    const QString alt = bereichAlt.trimmed();
    const QString neu = bereichNeu.trimmed();
    if (!neu.isEmpty()) {
        for (const auto &m : m_items)
            if (m->Bereich == alt)
                m->Bereich = neu;
    }
    UpdateBereiche();
}

const std::vector<TKVTextbausteine::DefaultModule> &TKVTextbausteine::behaviourModules()
{
    static const std::vector<DefaultModule> modules = {
        {"AV1", "<Schülervornames> Arbeitsverhalten verdient besondere Anerkennung.", "AV", 1},
        {"AV2", "<Schülervornames> Arbeitsverhalten entspricht den Erwartungen in vollem Umfang.", "AV", 2},
        {"AV3", "<Schülervornames> Arbeitsverhalten entspricht den Erwartungen.", "AV", 3},
        {"AV4", "<Schülervornames> Arbeitsverhalten entspricht den Erwartungen mit Einschränkungen.", "AV", 4},
        {"AV5", "<Schülervornames> Arbeitsverhalten entspricht nicht den Erwartungen.", "AV", 5},
        {"SV1", "<Schülervornames> Sozialverhalten verdient besondere Anerkennung.", "SV", 1},
        {"SV2", "<Schülervornames> Sozialverhalten entspricht den Erwartungen in vollem Umfang.", "SV", 2},
        {"SV3", "<Schülervornames> Sozialverhalten entspricht den Erwartungen.", "SV", 3},
        {"SV4", "<Schülervornames> Sozialverhalten entspricht den Erwartungen mit Einschränkungen.", "SV", 4},
        {"SV5", "<Schülervornames> Sozialverhalten entspricht nicht den Erwartungen.", "SV", 5},
    };
    return modules;
}

TextModuleFileResult TKVTextbausteine::EnsureBehaviourModules()
{
    TextModuleFileResult r;
    if (KuerzelExists(QStringLiteral("AV1")) && KuerzelExists(QStringLiteral("SV1")))
        return r;
    for (const DefaultModule &d : behaviourModules()) {
        const QString code = QString::fromUtf8(d.kuerzel);
        if (KuerzelExists(code))
            continue;
        AddBaustein(code, QString::fromUtf8(d.text), QString::fromUtf8(d.bereich), d.wertung);
        ++r.added;
    }
    if (r.added > 0) {
        UpdateBereiche();
        TextModuleFileResult saved = SaveToFile();
        saved.reportFailure(true);
        r.ok = saved.ok;
        r.error = saved.error;
        r.messages = saved.messages;
    }
    return r;
}

TKVTextbausteine &Textbausteine()
{
    static TKVTextbausteine collection;
    return collection;
}

} // namespace kv

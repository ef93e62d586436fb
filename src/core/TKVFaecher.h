#pragma once
// A named list of key/value entries (the 18 lists of kvSchule.h, e.g. "Notenkuerzel", "F-Ausbildungsberuf").
#include <QList>
#include <QString>

namespace kv {

class TKVFaecher
{
public:
    struct Eintrag
    {
        QString Key;
        QString Value;
    };

    explicit TKVFaecher(const QString &name = QString()) : Name(name) {}

    void Add(const QString &key, const QString &value) { Eintraege.append({key, value}); }
    int Count() const { return int(Eintraege.size()); }
    // Value of the first entry whose key equals Key, letters A-Z compared without case; when there is none,
    // Key itself if keyIfMissing, else "".
    QString Lookup(const QString &key, bool keyIfMissing) const;
    // Key / value of entry Index (from 0), "" outside 0 .. Count() - 1.
    QString GetKey(int index) const;
    QString GetValue(int index) const;

    QList<Eintrag> Eintraege;
    QString Name;
};

} // namespace kv

#pragma once
// A staff member for the "<PS...>" text variables (one instance: kv::SchulPersonal(), see kvPersonal.h).
#include <QDate>
#include <QString>

namespace kv {

class TKVSchulPersonal
{
public:
    QString Geschlecht = QStringLiteral("M");
    QString Name;
    QString Vorname;
    QDate Geburtsdatum;
    QString Geburtsort;
};

} // namespace kv

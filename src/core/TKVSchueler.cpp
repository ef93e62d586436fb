#include "core/TKVSchueler.h"

#include "core/Kvdate.h"

namespace kv {

void TKVSchueler::Clear()
{
    SNR.clear();
    Schulform.clear();
    Stufe = 0;
    Geschlecht = QStringLiteral("M");
    Name.clear();
    Vorname.clear();
    Klasse.clear();
    Geburtsdatum = QDate();
    Geburtsort.clear();
    Staat.clear();
    Religion.clear();
    Strasse.clear();
    PLZ.clear();
    Ort.clear();
    Telefon.clear();
    Fax.clear();
    EMail.clear();
    Einschuldatum = QDate();
    Zugangsdatum = today();
    Abgangsdatum = QDate();
    AbschlussKZ.clear();
    Ausbildungsberuf.clear();
}

} // namespace kv

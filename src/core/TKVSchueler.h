#pragma once
// One pupil: built from a pupil row by GradeDocument::PupilRecord and passed to reports and text variables;
// kv::Schueler() is the current pupil of the text-field editor, and imports keep private instances.
#include <QDate>
#include <QString>

namespace kv {

class TKVSchueler
{
public:
    TKVSchueler() = default;
    // Empties the pupil: Geschlecht "M", Zugangsdatum today; Einschuljahr and the EB fields stay unchanged.
    void Clear();

    QString SNR;
    QString Schulform;
    int Stufe = 0;
    QString Geschlecht = QStringLiteral("M"); // one character
    QString Name;
    QString Vorname;
    QString Klasse;
    QDate Geburtsdatum;
    QString Geburtsort;
    QString Staat;
    QString Religion;
    QString Strasse;
    QString PLZ;
    QString Ort;
    QString Telefon;
    QString Fax;
    QString EMail;
    int Einschuljahr = 0;
    QDate Einschuldatum;
    QDate Zugangsdatum;
    QDate Abgangsdatum;
    QString AbschlussKZ;
    QString Ausbildungsberuf;
    QString EB1Anrede;
    QString EB1Vorname;
    QString EB1Name;
    QString EB2Anrede;
    QString EB2Vorname;
    QString EB2Name;
};

} // namespace kv

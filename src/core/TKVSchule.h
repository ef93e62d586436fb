#pragma once
// The school and the report-run data. GradeDocument::SchoolRecord builds it from the report header of a grade
// file for reports and text variables; kv::Schule() is the program's one instance, filled by SyncReportData.
// The name and address fields are read by text variables and writers.
#include <QDate>
#include <QString>

namespace kv {

class TKVSchule
{
public:
    // School year and half-year of today, everything else empty / no date.
    TKVSchule();

    QString Schulname1;
    QString Schulname2;
    QString Schulname3;
    QString Strasse;
    QString PLZ;
    QString Ort;
    QString Telefon;
    QString EMail;
    QString Internet;
    QString Schuljahr;
    int Halbjahr = 0;
    QDate Zeugnisdatum;
    QDate Konferenzdatum;
    QString Elternsprechtag;
    QString Unterrichtsbeginn;
};

} // namespace kv

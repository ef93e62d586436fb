#pragma once
// Date helpers: German date texts, the tolerant date reader of every date cell, the school year and half-year
// of a date. A null or invalid QDate, and every date up to 30.12.1899, stands for "no date".
#include <QDate>
#include <QString>

#include <functional>

namespace kv {

// Today's date as the program sees it. Tests replace the clock so that "today" is fixed.
QDate today();
// Installs a clock; an empty function restores the system clock.
void setClockForTests(std::function<QDate()> clock);
// Convenience: fixes today to the given date; a null date restores the system clock.
void setTodayForTests(const QDate &date);

// True for a real date (valid and after 30.12.1899, the zero of the stored day count).
bool isDateSet(const QDate &date);
// Day count since 30.12.1899 (0 for no date) and back (0 and below give a null date).
int dateToSerial(const QDate &date);
QDate serialToDate(int serial);

// Date formatted with a format text of the form "dd.mm.yyyy" ("d", "dd", "ddd", "dddd", "m", "mm", "mmm", "mmmm",
// "yy", "yyyy"; "ddddd" short and "dddddd" long date; quoted text is copied), German names. The empty format means
// "dd.mm.yyyy"; no date gives "".
QString DateText(const QString &formatText, const QDate &date);
// Reads "dd.mm.yyyy", "d.m.yy", "dd.mm" (current year) or a plain year ("2010" = 1 January 2010);
// anything else gives a null date.
QDate ParseDate(const QString &text);
// The first part of text written like a date ("31.02.2014", "31.2.14", or "31.04." without year) that names a
// day no calendar has; "" when every such part is a real day. Numbers that are no date ("8.00 Uhr") pass.
QString ImpossibleDateIn(const QString &text);
// True for a date text that holds no date: empty, or only blanks and points (the pupil dialog stores an empty
// date as its mask "  .  .    ").
bool IsBlankDate(const QString &text);
// The German message that refuses a typed birth date that is no real day.
QString BirthDateRefusedText(const QString &typed);
// "2009/2010" for a date from 1 August 2009 to 31 July 2010; "" for no date.
QString SchoolYearText(const QDate &date);
// 1 for August to January, 2 for February to July, 0 for no date.
int HalfYearOf(const QDate &date);

} // namespace kv

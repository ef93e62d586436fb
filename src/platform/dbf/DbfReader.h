#pragma once
// Reads a dBase III/IV/7 table (".dbf", also the FoxPro and Clipper variants) held in memory: header, field
// descriptors and records, every length and count checked against the bytes. Values come back as text in the
// chosen code page; memo fields read as empty.
#include "base/KVCodec.h"
#include "platform/dbf/DbfField.h"

#include <QByteArray>
#include <QList>
#include <QString>

class QIODevice;

namespace kv {

class DbfReader
{
public:
    // Takes the whole table from the device (at most maxBytes). False with a German error text when the bytes
    // are no dBase table or do not hold what the header announces; the reader is then empty.
    bool load(QIODevice &device, qint64 maxBytes = qint64(512) << 20);
    bool load(const QByteArray &bytes);
    // Opens and loads a file.
    bool loadFile(const QString &fileName);
    QString errorString() const { return m_error; }

    // CP850 for OEM tables, Windows-1252 for ANSI ones; applies to every later value().
    void setCodePage(CodePage cp) { m_codePage = cp; }
    CodePage codePage() const { return m_codePage; }

    quint8 version() const { return m_version; }
    quint8 languageDriver() const { return m_languageDriver; }
    const QList<DbfField> &fields() const { return m_fields; }
    int recordCount() const { return m_recordCount; }
    // Field index by name without regard to case; -1 when the table has no such field.
    int fieldIndex(const QString &name) const;
    bool isDeleted(int record) const;
    // The value as text: character fields without their right padding, numbers as written without blanks,
    // dates and FoxPro date-times as "dd.mm.yyyy" ("" when blank or no real date), FoxPro integers as decimal digits,
    // logicals as their letter, memos "".
    QString value(int record, int field) const;
    // The same by field name; "" when the table has no such field.
    QString value(int record, const QString &fieldName) const;

private:
    bool fail(const QString &text);

    QByteArray m_bytes;
    QList<DbfField> m_fields;
    QList<int> m_offsets; // of each field inside a record (after the deletion flag)
    int m_headerLength = 0;
    int m_recordLength = 0;
    int m_recordCount = 0;
    quint8 m_version = 0;
    quint8 m_languageDriver = 0;
    CodePage m_codePage = CodePage::Cp850;
    QString m_error;
};

} // namespace kv

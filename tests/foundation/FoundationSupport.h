/*
 * Gives each test a throwaway program environment. Constructing a ProgScope saves the global
 * program object's paths, names, portable flag and date, then points its program file into a fresh
 * temporary folder with its own settings key and empty passwords. Destroying it writes the saved
 * values back and clears the passwords again. Create one scope before touching Prog() and keep it
 * alive for the whole test.
 */
#pragma once
// Shared set-up of the foundation tests: a program environment pointed at a private program folder
// and a settings key of its own, restored afterwards.
#include "core/KVProg.h"

#include <QTemporaryDir>
#include <QUuid>

namespace kvtest {

class ProgScope
{
public:
    ProgScope()
    {
        kv::TKVProg &p = kv::Prog();
        // The destructor reads these back by position 0 to 6, so the order here must match it.
        m_saved = {p.DataPath, p.FormsPath, p.ProgramPath, p.LastFile, p.GradeFileMarker, p.ProductName, p.RegKey};
        m_portable = p.Portable;
        m_date = p.DatumLUCHK;
        p.SetProgramFileName(programDir() + QStringLiteral("/kvx-zensoria"));
        p.ProductName = QStringLiteral("KVX Zensoria light");
        p.RegKey = QStringLiteral("Software\\Kuvel Software Test\\") + QUuid::createUuid().toString(QUuid::Id128);
        p.Portable = false;
        p.DatumLUCHK = QDate();
        p.LastFile.clear();
        p.AdminPassword.clear();
        p.AdminPasswordEntered.clear();
        p.ProgramPassword.clear();
    }
    ~ProgScope()
    {
        kv::TKVProg &p = kv::Prog();
        p.DataPath = m_saved[0];
        p.FormsPath = m_saved[1];
        p.ProgramPath = m_saved[2];
        p.LastFile = m_saved[3];
        p.GradeFileMarker = m_saved[4];
        p.ProductName = m_saved[5];
        p.RegKey = m_saved[6];
        p.Portable = m_portable;
        p.DatumLUCHK = m_date;
        p.AdminPassword.clear();
        p.AdminPasswordEntered.clear();
        p.ProgramPassword.clear();
        p.SetProgramFileName(QString());
    }
    QString programDir() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
    QStringList m_saved;
    bool m_portable = false;
    QDate m_date;
};

} // namespace kvtest

#pragma once
// The program's settings: read at main-window creation into the program environment and the grade document,
// written back when the main window closes. Per-user store normally, the INI file beside the program in
// portable mode; sections "Datei", "Zeugnis" and "Programm".
#include <QByteArray>
#include <QString>

namespace kv {

class GradeDocument;
class SettingsStore;

// Stores the program folder in Prog().
void InitProgramDir();
// Reads every setting (portable: the INI file's values replace the per-user ones), fixes and creates the data
// and forms folders and installs the list templates when the forms folder has no "Listen" yet.
void LoadSettings(GradeDocument &doc);
// Writes every setting; false when the per-user store could not be written (portable write errors are ignored).
bool SaveSettings(const GradeDocument &doc);

// Unpacks the list-template archive (entries below "Listen/") into formsDir; false when it could not be read.
bool InstallListTemplates(const QString &formsDir, const QByteArray &archive);
// The archive LoadSettings installs: the built-in "ZIP_ListenAlle" unless one was set here (tests, packagers).
void SetListTemplateArchive(const QByteArray &archive);

// Single steps, for the stores on their own.
void ReadSettings(const SettingsStore &store, GradeDocument &doc, bool onlyPresent);
void WriteSettings(SettingsStore &store, const GradeDocument &doc);

} // namespace kv

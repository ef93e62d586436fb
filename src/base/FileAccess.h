#pragma once
// Reading a whole file with a German reason when it cannot be read, and the German texts for what the system
// reports about a file (no space left, no permission, a folder of that name ...), so that no English system
// text reaches the user.
#include <QByteArray>
#include <QString>

class QFileDevice;

namespace kv {

enum class FileAccessKind { Read, Write };

// The German reason for a system error number (errno) met while reading or writing a file; a general text for
// numbers without a reason of their own.
QString fileErrorText(int systemError, FileAccessKind kind);
// The German reason for the last failure of device: the system error number when it is known (not 0), else the
// device's own error, looked up among the system's texts.
QString fileErrorText(const QFileDevice &device, int systemError, FileAccessKind kind);

// Reads the whole file into bytes. False with the German reason when the file is missing, is a folder, may not
// be read, is larger than maxSize or cannot be read to its end.
bool readWholeFile(const QString &fileName, qint64 maxSize, QByteArray &bytes, QString *reason = nullptr);
// The German reason why fileName cannot be opened for reading; empty when it can.
QString unreadableReason(const QString &fileName);

} // namespace kv

#pragma once
// Runs part of a test in a forked child process whose surroundings may differ from the test's: a full disk
// (a largest file size, or a private tmpfs filled up) or the rights of an ordinary user instead of root. The
// child hands back what its body writes to the data stream; the assertions belong to the parent.
#include <QByteArray>
#include <QDataStream>
#include <QString>

#include <functional>

namespace kvtest {

struct ChildSetup
{
    // A folder over which the child mounts a private tmpfs of tmpfsBytes (the parent does not see it).
    QString tmpfsAt;
    qint64 tmpfsBytes = 256 * 1024;
    // When run as root: the child drops to user and group "nobody", so file permissions count.
    bool asOrdinaryUser = false;
};

struct ChildResult
{
    enum class Status {
        Ok,          // the body ran to its end; output holds what it wrote
        Unavailable, // the setup is not possible here (no tmpfs, no user switch): the caller skips
        Failed,      // the child crashed or ended otherwise
    };
    Status status = Status::Failed;
    QByteArray output;
    QString detail;
};

ChildResult runInChild(const ChildSetup &setup, const std::function<void(QDataStream &out)> &body);

// In the child: no file may grow beyond maxBytes from now on; a write past it fails (EFBIG) instead of ending
// the process, as on a disk that is full.
void limitFileSize(qint64 maxBytes);
// In the child: fills the small file system of folder (the tmpfs) with a file "fuellung" until not a byte more
// fits; false when that did not happen within 64 MB.
bool fillFileSystem(const QString &folder);

} // namespace kvtest

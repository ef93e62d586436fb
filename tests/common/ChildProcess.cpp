#include "ChildProcess.h"

#include <QFile>

#include <cerrno>
#include <csignal>
#include <vector>

#include <fcntl.h>
#include <grp.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace kvtest {

namespace {

constexpr int ExitUnavailable = 77;

bool writeAll(int fd, const QByteArray &bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

bool setUp(const ChildSetup &setup)
{
    if (!setup.tmpfsAt.isEmpty()) {
        const QByteArray at = QFile::encodeName(setup.tmpfsAt);
        const QByteArray options = "size=" + QByteArray::number(setup.tmpfsBytes) + ",mode=0755";
        if (::unshare(CLONE_NEWNS) != 0 || ::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount("tmpfs", at.constData(), "tmpfs", 0, options.constData()) != 0)
            return false;
    }
    if (setup.asOrdinaryUser && ::geteuid() == 0) {
        const gid_t nobodyGroup = 65534;
        const uid_t nobody = 65534;
        if (::setgroups(0, nullptr) != 0 || ::setresgid(nobodyGroup, nobodyGroup, nobodyGroup) != 0 ||
            ::setresuid(nobody, nobody, nobody) != 0)
            return false;
    }
    return true;
}

} // namespace

ChildResult runInChild(const ChildSetup &setup, const std::function<void(QDataStream &out)> &body)
{
    ChildResult result;
    int fds[2];
    if (::pipe(fds) != 0) {
        result.detail = QStringLiteral("pipe failed");
        return result;
    }
    const pid_t pid = ::fork();
    if (pid < 0) {
        ::close(fds[0]);
        ::close(fds[1]);
        result.detail = QStringLiteral("fork failed");
        return result;
    }
    if (pid == 0) {
        ::close(fds[0]);
        // A child that waits for a dialog nobody answers must not hold up the test run.
        ::alarm(120);
        if (!setUp(setup))
            ::_exit(ExitUnavailable);
        QByteArray output;
        {
            QDataStream out(&output, QIODevice::WriteOnly);
            body(out);
        }
        // _exit: nothing of the parent's (test framework, buffered output) is run or flushed twice.
        ::_exit(writeAll(fds[1], output) ? 0 : 1);
    }
    ::close(fds[1]);
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fds[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        result.output.append(buffer, qsizetype(n));
    }
    ::close(fds[0]);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) {
        result.status = ChildResult::Status::Ok;
    } else if (WIFEXITED(status) && WEXITSTATUS(status) == ExitUnavailable) {
        result.status = ChildResult::Status::Unavailable;
        result.detail = QStringLiteral("tmpfs or user switch not possible here");
    } else {
        result.detail = WIFSIGNALED(status) ? QStringLiteral("child ended by signal %1").arg(WTERMSIG(status))
                                            : QStringLiteral("child ended with %1").arg(WEXITSTATUS(status));
    }
    return result;
}

void limitFileSize(qint64 maxBytes)
{
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{};
    ::getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = rlim_t(maxBytes);
    ::setrlimit(RLIMIT_FSIZE, &limit);
}

bool fillFileSystem(const QString &folder)
{
    const QByteArray name = QFile::encodeName(folder + QStringLiteral("/fuellung"));
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0)
        return false;
    const std::vector<char> block(4096, 'x');
    // Whole blocks first, then single bytes into what is left; never more than 64 MB, so that a folder on a real
    // disk is not filled by mistake.
    qint64 written = 0;
    for (const size_t size : {block.size(), size_t(1)}) {
        ssize_t n = 0;
        while (written < 64 * 1024 * 1024 && (n = ::write(fd, block.data(), size)) > 0)
            written += n;
    }
    const bool full = written < 64 * 1024 * 1024 && errno == ENOSPC;
    ::close(fd);
    return full;
}

} // namespace kvtest

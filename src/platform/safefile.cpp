#include "platform/safefile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

QString reason(int err) { return QString::fromLocal8Bit(std::strerror(err)); }

// Writes all of `data` to `fd`, retrying short writes; false with errno set.
bool writeAll(int fd, const QByteArray& data) {
    const char* p = data.constData();
    qsizetype left = data.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, size_t(left));
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (n == 0) {
            errno = EIO;
            return false;
        }
        p += n;
        left -= n;
    }
    return true;
}

// Writes, syncs and closes; on failure `err` holds the cause.
bool writeSyncClose(int fd, const QByteArray& data, int& err) {
    bool ok = writeAll(fd, data) && ::fsync(fd) == 0;
    err = ok ? 0 : errno;
    if (::close(fd) != 0 && ok) {
        ok = false;
        err = errno;
    }
    return ok;
}

bool fail(QString* error, const QString& path, int err) {
    if (error) *error = QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(path), reason(err));
    return false;
}

}  // namespace

bool writeFileSafely(const QString& path, const QByteArray& data, QString* error) {
    const QFileInfo info(path);
    if (info.isDir()) return fail(error, path, EISDIR);
    const QByteArray target = QFile::encodeName(info.absoluteFilePath());
    QByteArray temp = QFile::encodeName(info.absolutePath() + QStringLiteral("/.") + info.fileName() + QStringLiteral(".XXXXXX"));

    const int fd = ::mkstemp(temp.data());
    if (fd < 0) {
        const int createErr = errno;
        // A folder that takes no new files may still hold a writable file.
        if ((createErr == EACCES || createErr == EPERM) && info.exists() && info.isWritable()) {
            const int in = ::open(target.constData(), O_WRONLY | O_TRUNC | O_CLOEXEC);
            if (in < 0) return fail(error, path, errno);
            int err = 0;
            if (!writeSyncClose(in, data, err)) return fail(error, path, err);
            return true;
        }
        return fail(error, path, createErr);
    }
    // mkstemp makes the file private; the family's files get the usual mode.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd, 0666 & ~mask);

    int err = 0;
    if (!writeSyncClose(fd, data, err)) {
        ::unlink(temp.constData());
        return fail(error, path, err);
    }
    if (::rename(temp.constData(), target.constData()) != 0) {
        err = errno;
        ::unlink(temp.constData());
        return fail(error, path, err);
    }
    return true;
}

}  // namespace platform

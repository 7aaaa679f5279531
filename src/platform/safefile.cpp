#include "platform/safefile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

// The end of a temporary file's name: a dot and the six X's mkstemp replaces
// with letters and digits (isTemporaryFileName() knows the result by them).
constexpr const char* kTemplateTail = ".XXXXXX";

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

QString describe(const QString& path, int err) {
    return QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(path), reason(err));
}

// One file on its way: the completely written temporary file beside its
// target, removed again unless it was renamed into place.
struct Pending {
    QString path;
    QByteArray target, temp;
    bool renamed = false;
    ~Pending() {
        if (!temp.isEmpty() && !renamed) ::unlink(temp.constData());
    }
};

// Creates, writes and syncs the temporary file for `path`; 0 or the cause.
int prepare(Pending& p, const QByteArray& data) {
    const QFileInfo info(p.path);
    struct stat st {};
    // lstat: a link at the target is not looked through; it is replaced.
    const QByteArray target = QFile::encodeName(info.absoluteFilePath());
    if (::lstat(target.constData(), &st) == 0 && S_ISDIR(st.st_mode)) return EISDIR;
    QByteArray temp = QFile::encodeName(info.absolutePath() + QStringLiteral("/.") + info.fileName()) + kTemplateTail;
    // O_EXCL inside mkstemp: never an existing file, never through a link.
    const int fd = ::mkstemp(temp.data());
    if (fd < 0) return errno;
    p.target = target;
    p.temp = temp;
    // mkstemp makes the file private; the family's files get the usual mode.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd, 0666 & ~mask);
    int err = 0;
    return writeSyncClose(fd, data, err) ? 0 : err;
}

}  // namespace

bool writeFileSafely(const QString& path, const QByteArray& data, QString* error) {
    return writeFilesSafely({{path, data}}, error);
}

bool writeFilesSafely(const std::vector<FileContent>& files, QString* error) {
    std::vector<Pending> pending(files.size());
    for (size_t i = 0; i < files.size(); ++i) {
        pending[i].path = files[i].first;
        if (const int err = prepare(pending[i], files[i].second)) {
            if (error) *error = describe(files[i].first, err);
            return false;
        }
    }
    for (size_t i = 0; i < pending.size(); ++i) {
        Pending& p = pending[i];
        if (::rename(p.temp.constData(), p.target.constData()) != 0) {
            if (error) {
                *error = describe(p.path, errno);
                if (i > 0) {
                    QStringList done, kept;
                    for (size_t k = 0; k < pending.size(); ++k)
                        (k < i ? done : kept) << QFileInfo(pending[k].path).fileName();
                    *error += QStringLiteral("\n%1 was saved; %2 stayed as it was.")
                                  .arg(done.join(QStringLiteral(", ")), kept.join(QStringLiteral(", ")));
                }
            }
            return false;
        }
        p.renamed = true;
    }
    return true;
}

bool isTemporaryFileName(const QString& name) {
    // Only the kinds of file the program writes: settings and lists, the
    // drawing, recordings and the art cache.
    static const QRegularExpression pattern(QStringLiteral("^\\..+\\.(ini|bmp|wav|art)\\.[A-Za-z0-9]{6}$"),
                                            QRegularExpression::CaseInsensitiveOption);
    return pattern.match(name).hasMatch();
}

int removeLeftoverTemporaryFiles(const QString& folder) {
    if (folder.isEmpty()) return 0;
    const QDir dir(folder);
    int removed = 0;
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks)) {
        if (!isTemporaryFileName(name)) continue;
        const QByteArray path = QFile::encodeName(dir.filePath(name));
        struct stat st {};
        if (::lstat(path.constData(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
        if (::unlink(path.constData()) == 0) ++removed;
    }
    return removed;
}

}  // namespace platform

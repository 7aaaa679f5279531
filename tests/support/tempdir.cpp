/*
 * Gives a test its own user and shipped folders inside a temporary one, and points the program's
 * folder settings and XDG_DATA_HOME at them. The former values are read in the initialiser list,
 * before anything is changed, and the destructor puts them back.
 */
#include "support/tempdir.h"

#include <QFile>

#include "shell/media.h"
#include "shell/options.h"

namespace testing_support {

namespace {
void writeFile(const QString& path, const QByteArray& data) {
    QFile f(path);
    if (f.open(QIODevice::WriteOnly)) f.write(data);
}
}  // namespace

RunFolder::RunFolder()
    : previousDataHome_(qgetenv("XDG_DATA_HOME")),
      hadDataHome_(qEnvironmentVariableIsSet("XDG_DATA_HOME")),
      previousUser_(shell::userFolder()),
      previousShipped_(shell::shippedFolder()) {
    QDir().mkpath(base());
    QDir().mkpath(shippedBase());
    qputenv("XDG_DATA_HOME", dir_.path().toUtf8());
    shell::setFolders(base(), shippedBase());
}

RunFolder::~RunFolder() {
    // An unset variable and an empty one differ, so the flag decides which to restore.
    if (hadDataHome_)
        qputenv("XDG_DATA_HOME", previousDataHome_);
    else
        qunsetenv("XDG_DATA_HOME");
    if (previousUser_.isEmpty() && previousShipped_.isEmpty())
        shell::clearFolders();
    else
        shell::setFolders(previousUser_, previousShipped_);
}

void RunFolder::write(const QString& name, const QByteArray& data) const { writeFile(path(name), data); }

void RunFolder::ship(const QString& name, const QByteArray& data) const {
    writeFile(QDir(shippedBase()).filePath(name), data);
}

QByteArray RunFolder::read(const QString& name) const {
    QFile f(path(name));
    // A file that cannot be opened reads the same as an empty one.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace testing_support

#include "support/tempdir.h"

#include <QFile>

#include "shell/options.h"

namespace testing_support {

RunFolder::RunFolder() : previous_(QDir::currentPath()), previousBase_(shell::options().basePath) {
    QDir::setCurrent(dir_.path());
    shell::options().basePath = base();
}

RunFolder::~RunFolder() {
    QDir::setCurrent(previous_);
    shell::options().basePath = previousBase_;
}

void RunFolder::write(const QString& name, const QByteArray& data) const {
    QFile f(path(name));
    if (f.open(QIODevice::WriteOnly)) f.write(data);
}

QByteArray RunFolder::read(const QString& name) const {
    QFile f(path(name));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace testing_support

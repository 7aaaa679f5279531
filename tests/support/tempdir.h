#pragma once
// A temporary run folder that becomes the current directory and the base
// path for the test, and is removed afterwards.
#include <QByteArray>
#include <QDir>
#include <QString>
#include <QTemporaryDir>

namespace testing_support {

class RunFolder {
public:
    RunFolder();
    ~RunFolder();
    QString path(const QString& name) const { return dir_.filePath(name); }
    QString base() const { return dir_.path() + QLatin1Char('/'); }
    void write(const QString& name, const QByteArray& data) const;
    QByteArray read(const QString& name) const;

private:
    QTemporaryDir dir_;
    QString previous_;
    QString previousBase_;
};

}  // namespace testing_support

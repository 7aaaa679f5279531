#pragma once
// A temporary home for a test's data: XDG_DATA_HOME points into it, so its
// "plinkett" folder is the user folder, and a folder beside that plays the
// shipped folder. Both are removed afterwards and the previous folders come
// back. path(), write() and read() work in the user folder.
#include <QByteArray>
#include <QDir>
#include <QString>
#include <QTemporaryDir>

namespace testing_support {

class RunFolder {
public:
    RunFolder();
    ~RunFolder();
    QString path(const QString& name) const { return QDir(base()).filePath(name); }
    // The user folder, with a trailing separator.
    QString base() const { return dir_.path() + QStringLiteral("/plinkett/"); }
    QString shippedBase() const { return dir_.path() + QStringLiteral("/shipped/"); }
    void write(const QString& name, const QByteArray& data) const;
    QByteArray read(const QString& name) const;
    // A file in the shipped folder.
    void ship(const QString& name, const QByteArray& data) const;

private:
    QTemporaryDir dir_;
    QByteArray previousDataHome_;
    bool hadDataHome_;
    QString previousUser_, previousShipped_;
};

}  // namespace testing_support

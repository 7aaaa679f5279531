#pragma once
// A folder that refuses new files, for making a save fail the way a folder
// the user may not write to makes it fail.
#include <QFile>
#include <QString>

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace testing_support {

// Makes the folder refuse new files for as long as it lives. Root writes into
// any folder: its power to override file modes is set aside meanwhile (for
// this thread, which is the one that writes).
class ReadOnlyFolder {
public:
    explicit ReadOnlyFolder(const QString& dir) : dir_(dir) {
        QFile::setPermissions(dir_, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        __user_cap_header_struct h{_LINUX_CAPABILITY_VERSION_3, 0};
        if (::syscall(SYS_capget, &h, saved_) != 0) return;
        __user_cap_data_struct lowered[2] = {saved_[0], saved_[1]};
        lowered[0].effective &= ~(1u << CAP_DAC_OVERRIDE);
        restore_ = ::syscall(SYS_capset, &h, lowered) == 0;
    }
    ~ReadOnlyFolder() {
        if (restore_) {
            __user_cap_header_struct h{_LINUX_CAPABILITY_VERSION_3, 0};
            ::syscall(SYS_capset, &h, saved_);
        }
        QFile::setPermissions(dir_, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    ReadOnlyFolder(const ReadOnlyFolder&) = delete;
    ReadOnlyFolder& operator=(const ReadOnlyFolder&) = delete;

private:
    QString dir_;
    __user_cap_data_struct saved_[2]{};
    bool restore_ = false;
};

}  // namespace testing_support

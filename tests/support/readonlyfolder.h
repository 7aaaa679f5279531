#pragma once
// Files and folders the user may not read or write, as a test makes them
// while it runs as root too.
#include <QFile>
#include <QString>

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace testing_support {

// Root reads and writes whatever the file modes say: its power to override
// them is set aside for as long as this lives (for this thread, the one that
// reads and writes). For anyone else it changes nothing.
class WithoutModeOverride {
public:
    WithoutModeOverride() {
        __user_cap_header_struct h{_LINUX_CAPABILITY_VERSION_3, 0};
        if (::syscall(SYS_capget, &h, saved_) != 0) return;
        __user_cap_data_struct lowered[2] = {saved_[0], saved_[1]};
        lowered[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
        restore_ = ::syscall(SYS_capset, &h, lowered) == 0;
    }
    ~WithoutModeOverride() {
        if (!restore_) return;
        __user_cap_header_struct h{_LINUX_CAPABILITY_VERSION_3, 0};
        ::syscall(SYS_capset, &h, saved_);
    }
    WithoutModeOverride(const WithoutModeOverride&) = delete;
    WithoutModeOverride& operator=(const WithoutModeOverride&) = delete;

private:
    __user_cap_data_struct saved_[2]{};
    bool restore_ = false;
};

// Makes the folder refuse new files for as long as it lives, root or not.
class ReadOnlyFolder {
public:
    explicit ReadOnlyFolder(const QString& dir) : dir_(dir) {
        QFile::setPermissions(dir_, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    }
    ~ReadOnlyFolder() {
        QFile::setPermissions(dir_, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    ReadOnlyFolder(const ReadOnlyFolder&) = delete;
    ReadOnlyFolder& operator=(const ReadOnlyFolder&) = delete;

private:
    QString dir_;
    WithoutModeOverride asUser_;
};

}  // namespace testing_support

#pragma once

#include <QString>
#include <QTemporaryDir>

// A real ext4 file system in a loop device over an image file, mounted on a folder of its own for
// the life of the object. It needs root and a free loop device; where either is missing, mounted()
// is false and why() says what failed, so that the caller can skip.
class Ext4Disk
{
public:
    explicit Ext4Disk(int mebibytes = 32);
    ~Ext4Disk();
    Ext4Disk(const Ext4Disk &) = delete;
    Ext4Disk &operator=(const Ext4Disk &) = delete;

    bool mounted() const { return isMounted; }
    QString why() const { return reason; }
    QString folder() const { return mountPoint; }

    // Cuts the power: the file system stops at once, its journal not written (FS_IOC_SHUTDOWN with
    // FS_SHUTDOWN_FLAGS_NOLOGFLUSH), and is unmounted.
    bool CutPower();
    // Attaches the image again and mounts it, as after a reboot: the journal is replayed.
    bool Remount();

private:
    bool Run(const QString &program, const QStringList &arguments, QString *output = nullptr);
    bool Attach();
    void Detach();

    QTemporaryDir dir;
    QString image, mountPoint, device, reason;
    bool isMounted = false;
};

/*
 * Builds a scratch ext4 image in a temporary folder and drives mkfs.ext4, losetup and mount to put
 * it on a loop device. The constructor ends in Remount, the same step that brings the disk back
 * after CutPower. device is empty while no loop device is held, and reason keeps the message of a
 * tool that failed.
 */
#include "Ext4Disk.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <fcntl.h>
#include <linux/types.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <unistd.h>

namespace {

// From the kernel's ext4 interface, which the C library's headers do not carry.
constexpr unsigned long FS_IOC_SHUTDOWN = _IOR('X', 125, __u32);
constexpr __u32 FS_SHUTDOWN_FLAGS_NOLOGFLUSH = 2;

} // namespace

Ext4Disk::Ext4Disk(int mebibytes) : image(dir.filePath("ext4.img")), mountPoint(dir.filePath("mnt"))
{
    if (geteuid() != 0) {
        reason = "a loop device and a mount need root";
        return;
    }
    if (!QFile::exists("/dev/loop-control")) {
        reason = "this machine has no loop devices (/dev/loop-control)";
        return;
    }
    QFile file(image);
    // The cast comes before the shift, so 2048 MiB and more do not overflow an int; 32 gives
    // 33554432 bytes.
    if (!dir.isValid() || !QDir().mkdir(mountPoint) || !file.open(QIODevice::WriteOnly) ||
        !file.resize(qint64(mebibytes) << 20)) {
        reason = "cannot make the image file";
        return;
    }
    file.close();
    if (!Run("mkfs.ext4", {"-q", "-F", image}))
        return;
    isMounted = Remount();
}

Ext4Disk::~Ext4Disk()
{
    // A lazy unmount works even with files still open. It has to come before the members go, since
    // dir then removes the image and the mount folder.
    if (isMounted)
        umount2(QFile::encodeName(mountPoint).constData(), MNT_DETACH);
    Detach();
}

bool Ext4Disk::CutPower()
{
    const int fd = ::open(QFile::encodeName(mountPoint).constData(), O_RDONLY | O_DIRECTORY);
    __u32 flags = FS_SHUTDOWN_FLAGS_NOLOGFLUSH;
    const bool cut = fd >= 0 && ioctl(fd, FS_IOC_SHUTDOWN, &flags) == 0;
    // A descriptor still open on the mount would make the plain unmount below fail as busy.
    if (fd >= 0)
        ::close(fd);
    if (!cut) {
        reason = "FS_IOC_SHUTDOWN failed";
        return false;
    }
    isMounted = umount2(QFile::encodeName(mountPoint).constData(), 0) != 0;
    Detach();
    return !isMounted;
}

bool Ext4Disk::Remount()
{
    if (!Attach())
        return false;
    // Only what the program flushes reaches the disk: no data written with the journal, and none
    // forced out by a rename over an old file.
    isMounted =
        Run("mount", {"-t", "ext4", "-o", "data=writeback,noauto_da_alloc", device, mountPoint});
    return isMounted;
}

bool Ext4Disk::Attach()
{
    QString output;
    if (!Run("losetup", {"--find", "--show", image}, &output))
        return false;
    device = output.trimmed();
    return true;
}

void Ext4Disk::Detach()
{
    if (!device.isEmpty())
        Run("losetup", {"--detach", device});
    device.clear();
}

bool Ext4Disk::Run(const QString &program, const QStringList &arguments, QString *output)
{
    QProcess process;
    process.start(program, arguments);
    // A program that cannot start, runs past 30 s, crashes or exits with anything but 0 counts as
    // failed.
    const bool ok = process.waitForFinished(30'000) &&
                    process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    if (output)
        *output = QString::fromLocal8Bit(process.readAllStandardOutput());
    // One arg call fills the three places at once, so a %3 inside an error text is not taken for a
    // place.
    if (!ok)
        reason = QString("%1 failed: %2%3")
                     .arg(program, process.errorString(),
                          QString::fromLocal8Bit(process.readAllStandardError()));
    return ok;
}

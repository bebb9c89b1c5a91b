#pragma once

#include <QString>

// A small tmpfs mounted on a folder for the life of the object, to fill a disk for real.
// Mounting needs root; where it fails, mounted() is false and the caller skips.
class TinyDisk
{
public:
    TinyDisk(const QString &folder, int kibibytes);
    ~TinyDisk();
    TinyDisk(const TinyDisk &) = delete;
    TinyDisk &operator=(const TinyDisk &) = delete;

    bool mounted() const { return isMounted; }
    // Fills the disk with a file of that name until fewer than leftBytes remain free.
    bool Fill(const QString &name, qint64 leftBytes) const;

private:
    QString folder;
    bool isMounted = false;
};

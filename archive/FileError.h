#pragma once

#include <cerrno>
#include <string>

// What stands at a path when it is not a regular file.
enum class FileKind { Regular, Folder, Fifo, CharacterDevice, BlockDevice, Socket, Other };

FileKind KindOf(unsigned mode); // of a stat's st_mode

// Why an operation on a file failed, one value from the system call to the screen: what the
// program was doing, on which path, the system's error number and what stood there. It holds no
// words: DescribeError gives them, in Italian, when they are shown.
struct FileError
{
    enum class Step {
        None,       // nothing failed
        Read,       // reading a file, from looking at it to its last byte
        Open,       // getting a file to write: a new one beside it, or the file itself
        Write,      // writing the bytes, flushing them, putting the new file in the old one's place
        Create,     // making a file that must not exist yet
        Remove,     // removing a file
        ListFolder, // looking at a folder or reading its entries
        MakeFolder, // making a folder
        Lock,       // taking a folder's lock (flock)
        Watch,      // following the changes of a folder (inotify)
        Start,      // starting a program from its file
    };

    Step step = Step::None;
    std::string path;
    int number = 0;                    // errno; 0 where the system reported nothing
    FileKind kind = FileKind::Regular; // what stood at the path (refused, when number is 0)
    bool folderGone = false;           // the folder that names the file is not there

    bool failed() const { return step != Step::None; }
    // Something other than a regular file stood at the path, and the program left it alone.
    bool refusedWhatIsThere() const { return kind != FileKind::Regular && number == 0; }
    // Nothing at the path, in a folder that is there: a new file may be made in its place.
    bool nothingThere() const { return number == ENOENT && !folderGone; }
};

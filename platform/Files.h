#pragma once
// Files and folders. Every path argument is in program form (see Paths.h) unless it says
// otherwise. Failures are returned as Error codes; nothing here throws.
#include "platform/Error.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// 100-ns intervals since 1601-01-01 UTC, as the program's records and comparisons expect.
using FileTime = uint64_t;
FileTime FileTimeFromUnix(int64_t seconds, uint32_t nanoseconds = 0);
int64_t UnixFromFileTime(FileTime t);
FileTime FileTimeNow();

struct FileInfo {
    bool exists = false;
    bool isDirectory = false;
    bool readOnly = false;
    uint64_t size = 0;
    FileTime creationTime = 0; // the birth time where the file system keeps one, else the change time
    FileTime accessTime = 0;
    FileTime writeTime = 0;
};

FileInfo GetFileInfo(std::string_view path);
bool PathExists(std::string_view path); // any kind of file-system object
bool IsDirectory(std::string_view path);

Error CreateFolder(std::string_view path);     // one level; kAlreadyExists when present
Error CreateFolderTree(std::string_view path); // every missing level; kOk when present
Error RemoveFolder(std::string_view path);     // empty folders only
Error DeleteFile(std::string_view path);
Error MoveFile(std::string_view from, std::string_view to); // replaces the target atomically
Error SetReadOnly(std::string_view path, bool readOnly);
Error SetFileTimes(std::string_view path, FileTime creation, FileTime access, FileTime write);

struct DirEntry {
    std::string name; // "." and ".." included, as the callers' loops expect
    bool isDirectory = false;
    bool isLink = false; // only Folder::List reports links as such (it follows none)
    bool readOnly = false;
    uint64_t size = 0;
    FileTime writeTime = 0;
};
// Lists a folder, "." and ".." first, then the entries in the order the file system gives.
Error ListFolder(std::string_view path, std::vector<DirEntry>& out);

// An open file. Move-only; closes on destruction.
class File {
  public:
    enum Mode {
        kRead,       // existing file, read only
        kReadWrite,  // existing file, read and write
        kCreate,     // create or truncate, write (and read)
        kOpenAlways, // open or create without truncating, read and write
        kAppend,     // open or create, every write at the end
    };
    File() = default;
    ~File();
    File(File&& other) noexcept;
    File& operator=(File&& other) noexcept;
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    Error Open(std::string_view path, Mode mode);
    void Close();
    bool IsOpen() const { return m_fd >= 0; }

    // Reads up to size bytes; *got receives the count (0 at the end of the file).
    Error Read(void* data, size_t size, size_t* got);
    // Writes all bytes or fails (kDiskFull when the volume is full).
    Error Write(const void* data, size_t size);
    Error Seek(uint64_t offset);
    Error Truncate(uint64_t size);
    Error Sync(); // data and metadata reach the device
    // Writes back what is still cached of the file and lets the system forget its cached pages,
    // so that the next read comes from the device (a read-back check of a medium).
    Error DropCachedPages();
    uint64_t Size() const;

  private:
    friend class Folder;
    int m_fd = -1;
};

// Reads a whole small file into memory (capped at maxBytes; kOk with a shorter text when cut).
Error ReadFileToString(std::string_view path, std::string& out, size_t maxBytes = 64u << 20);
// Writes a whole file through a temporary sibling and a rename, so readers see the old or
// the new content, never a half-written file.
Error WriteFileAtomic(std::string_view path, std::string_view data);
// Removes the temporaries WriteFileAtomic leaves in a folder when its process is killed
// ("<name>.tmp-<pid>-<n>"), only those of processes that no longer run. Returns how many.
int RemoveStaleTemporaries(std::string_view folder);

// A read-only or writable mapping of a whole file (or of a window of it).
class MappedFile {
  public:
    MappedFile() = default;
    ~MappedFile();
    MappedFile(MappedFile&& other) noexcept;
    MappedFile& operator=(MappedFile&& other) noexcept;
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;

    Error Open(std::string_view path, bool writable);
    void Close();
    uint8_t* Data() const { return m_data; }
    size_t Length() const { return m_length; }
    uint64_t FileSize() const { return m_fileSize; }

  private:
    int m_fd = -1;
    uint8_t* m_data = nullptr;
    size_t m_length = 0;
    uint64_t m_fileSize = 0;
};

// Copying with progress. The callback is called after each block with the bytes copied so far.
enum class CopyReply { Continue, Quiet, Stop }; // Quiet: go on without further callbacks
using CopyProgress = std::function<CopyReply(uint64_t total, uint64_t copied)>;
// Copies the content (the kernel's copy where it can, read/write otherwise); kCancelled when
// the callback answered Stop (the partial target is removed). failIfExists gives kFileExists.
Error CopyFileWithProgress(std::string_view from, std::string_view to, const CopyProgress& progress,
                           bool failIfExists = false);

class FlushBatch;
class Folder;
// As above (an existing target is overwritten), but the final flush is left to `batch`: the system
// starts writing the copy back at once, and the copy is on the device only once batch.Flush() has
// said so for it. Meant for many small files, whose flushes one by one would each force a commit of
// the file system's journal.
Error CopyFileWithProgress(std::string_view from, std::string_view to, const CopyProgress& progress,
                           FlushBatch& batch);

// Copies whose flush was deferred, kept open until they are flushed together: the batch reaches the
// device with one commit and one cache flush, and a write-back error still fails exactly its file.
// Move-only; a batch destroyed before Flush() closes its files unflushed (they may not be on the
// device).
class FlushBatch {
  public:
    FlushBatch() = default;
    ~FlushBatch();
    FlushBatch(FlushBatch&& other) noexcept;
    FlushBatch& operator=(FlushBatch&& other) noexcept;
    FlushBatch(const FlushBatch&) = delete;
    FlushBatch& operator=(const FlushBatch&) = delete;

    size_t Count() const { return m_files.size(); }
    uint64_t Bytes() const { return m_bytes; }
    // Flushes every file (data and metadata) in the order they were copied and empties the batch;
    // one result per file, in that order. A file whose flush failed is removed, so that a copy that
    // may not be on the device never looks complete.
    std::vector<Error> Flush();

  private:
    friend Error CopyFileWithProgress(std::string_view, std::string_view, const CopyProgress&, FlushBatch&);
    friend Error CopyFileInto(std::string_view, const Folder&, std::string_view, const CopyProgress&,
                              FlushBatch*, uint64_t*);
    struct Pending {
        int fd = -1;
        std::string nativePath; // the copy's name, or its temporary name when renameTo is set
        int folderFd = -1;      // with renameTo: the folder both names are in
        std::string renameTo;   // the final name, taken once the flush succeeded
    };
    static Error Settle(const Pending& file, Error flushed);
    bool SyncTogether() const;
    void CloseAll();
    std::vector<Pending> m_files;
    uint64_t m_bytes = 0;
};

// Marks a file as a program its owner may run (the downloaded self-update installer).
Error SetExecutable(std::string_view path);

// Test seam: makes every File::Write of the process fail with `error` once `afterBytes` more
// bytes were written (kOk switches it off). Used to simulate a full disk.
void InjectWriteFault(Error error, uint64_t afterBytes);
// Test seam: makes the flush of one copied file fail with `error` (the write-back of its data did
// not reach the device): the flush after `skip` more successful ones, whether by a copy or by a
// FlushBatch. Fires once; kOk switches it off.
void InjectFlushFault(Error error, uint32_t skip);

} // namespace platform

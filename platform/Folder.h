#pragma once
// A folder held open, whose entries are addressed by one name each. A name read from a medium is
// never parsed as a path (a file named "..\\..\\x" is that one entry, nothing above it), and
// nothing below the folder is followed: a link is an entry like any other, removed or replaced,
// never entered or written through. Used for everything that writes to or deletes on a medium.
#include "platform/Error.h"
#include "platform/Files.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace platform {

class Folder {
  public:
    Folder() = default;
    ~Folder();
    Folder(Folder&& other) noexcept;
    Folder& operator=(Folder&& other) noexcept;
    Folder(const Folder&) = delete;
    Folder& operator=(const Folder&) = delete;

    // The folder at `path` (program form). Its last component is not followed when it is a link
    // (kNotARegularFile); a letter without a volume gives kPathNotFound.
    Error Open(std::string_view path);
    bool IsOpen() const { return m_fd >= 0; }
    Error Duplicate(Folder& out) const; // the same folder, held a second time

    // The child folder `name`; kNotARegularFile when it is a link.
    Error OpenChild(std::string_view name, Folder& out) const;
    // The child folder `name`, made when missing. A link in its place is removed first and a real
    // folder made; a file in its place is an error (kAlreadyExists).
    Error MakeChild(std::string_view name, Folder& out) const;
    // Every entry but "." and "..", links reported as links (isLink) and never followed.
    Error List(std::vector<DirEntry>& out) const;
    // The entry itself (a link is not followed; isDirectory is false for it).
    FileInfo Info(std::string_view name) const;
    Error Remove(std::string_view name) const; // a file or a link
    Error RemoveFolder(std::string_view name) const;
    Error SetWritable(std::string_view name) const; // not for links
    // A regular file for reading, opened without blocking; a link, FIFO or device is refused
    // (kNotARegularFile).
    Error OpenFile(std::string_view name, File& out) const;
    // Writes a whole file through a temporary name, flushes it, reads it back and only then gives
    // it its name (replacing a file or link there). On any failure nothing of that name is left.
    Error WriteWholeFile(std::string_view name, std::string_view data) const;
    Error Flush() const; // the folder's own entries reach the device
    // Removes the files a killed run left here under temporary names; how many went.
    int RemoveStaleTemporaries() const;

  private:
    friend Error CopyFileInto(std::string_view, const Folder&, std::string_view, const CopyProgress&,
                              FlushBatch*, uint64_t*);
    friend Error OpenRegularFile(std::string_view, File&);
    explicit Folder(int fd) : m_fd(fd) {}
    int m_fd = -1;
};

// Copies `from` into `folder` as `name` through a temporary name: copied, flushed (at once, or by
// `batch`), then renamed, so a file with the final name is always whole. *copied receives the
// bytes written. The source must be a regular file (kNotARegularFile otherwise; never blocks).
Error CopyFileInto(std::string_view from, const Folder& folder, std::string_view name,
                   const CopyProgress& progress, FlushBatch* batch, uint64_t* copied);

// Opens a regular file for reading without following a link as the file or as its folder, and
// without blocking on a FIFO or device (kNotARegularFile for all of these).
Error OpenRegularFile(std::string_view path, File& out);

} // namespace platform

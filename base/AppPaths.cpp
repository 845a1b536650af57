/*
 * Keeps the folder strings in one process-wide table and builds full paths by plain concatenation.
 * Start-up code fills the table through the setters; the builders then read it under the same
 * mutex. No separator is added between the parts, so a name without its leading one would fuse
 * with the folder name.
 */
#include "base/AppPaths.h"

#include "base/PathRules.h"
#include "platform/Files.h"

#include <mutex>

namespace {

struct FolderTable {
    std::mutex mutex;
    std::string app;
    std::string data;
    std::string imageSub = "\\IMAGE";
    std::string save;
};

FolderTable& Folders() {
    // Built on the first call, so the table exists even for a caller that runs during static
    // initialisation.
    static FolderTable table;
    return table;
}

} // namespace

void UI_SetAppFolder(std::string_view folder) {
    std::lock_guard lock(Folders().mutex);
    Folders().app = folder;
}
void UI_SetDataFolder(std::string_view folder) {
    std::lock_guard lock(Folders().mutex);
    Folders().data = folder;
}
void UI_SetImageSubfolder(std::string_view sub) {
    std::lock_guard lock(Folders().mutex);
    Folders().imageSub = sub;
}
void UI_SetSaveFolder(std::string_view folder) {
    std::lock_guard lock(Folders().mutex);
    Folders().save = folder;
}

const std::string& UI_AppFolder() {
    return Folders().app;
}
const std::string& UI_DataFolder() {
    return Folders().data;
}

// One buffer per builder and thread: the design's static buffers, without two threads writing one.
const char* UI_AppPath(std::string_view name) {
    thread_local std::string buffer;
    std::lock_guard lock(Folders().mutex);
    // The conversion covers folder and name together: "C:\P" and "/a/b.txt" give "C:\P\a\b.txt".
    buffer = base::ToBackslashes(Folders().app + std::string(name));
    return buffer.c_str();
}

const char* UI_ImagePath(std::string_view name) {
    thread_local std::string buffer;
    std::lock_guard lock(Folders().mutex);
    // Joins three parts, such as "C:\P\HALVIK", "\IMAGE" and "\a.bmp". Unlike the other two
    // builders, it leaves "/" as it is.
    buffer = Folders().data + Folders().imageSub + std::string(name);
    return buffer.c_str();
}

const char* UI_SavePath(std::string_view name) {
    thread_local std::string buffer;
    std::lock_guard lock(Folders().mutex);
    buffer = base::ToBackslashes(Folders().save + std::string(name));
    return buffer.c_str();
}

int UI_FileExists(std::string_view path) {
    return platform::PathExists(path) ? 1 : 0;
}

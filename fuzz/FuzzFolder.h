#pragma once
// A folder of the fuzzing process's own below the temporary folder, for the files a target must
// write (and for the program's logs, which would otherwise go to the root). libFuzzer ends without
// running exit handlers, so each start removes the folders of earlier runs whose process is gone.
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace fuzzsupport {

// The first call names and makes the folder; later calls return it.
inline const std::filesystem::path& ProcessFolder(const char* name = "") {
    static const std::filesystem::path folder = [name] {
        namespace fs = std::filesystem;
        const std::string prefix = "mirevo-fuzz-" + std::string(name) + "-";
        std::error_code ignored;
        for (const fs::directory_entry& e : fs::directory_iterator(fs::temp_directory_path(), ignored)) {
            const std::string entry = e.path().filename().string();
            if (entry.rfind(prefix, 0) == 0 && kill(std::atoi(entry.c_str() + prefix.size()), 0) != 0)
                fs::remove_all(e.path(), ignored);
        }
        const fs::path f = fs::temp_directory_path() / (prefix + std::to_string(getpid()));
        fs::create_directories(f);
        return f;
    }();
    return folder;
}

} // namespace fuzzsupport

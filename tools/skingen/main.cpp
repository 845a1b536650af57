// skingen: draws the default skin's pictures as PNG files into a folder (one file per pack
// number, in pack order) and optionally renders previews of every screen built from them.
//
//   skingen OUT_DIR [--preview DIR] [--font REGULAR.ttf] [--bold BOLD.ttf]
//
// Exit codes: 0 success, 1 failure (with a message), 2 usage.
#include "platform/Files.h"
#include "tools/skingen/SkinCanvas.h"
#include "tools/skingen/SkinCatalogue.h"
#include "tools/skingen/SkinParts.h"
#include "tools/skingen/SkinPreview.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr const char* kRegular = "/usr/share/fonts/truetype/nanum/NanumBarunGothic.ttf";
constexpr const char* kBold = "/usr/share/fonts/truetype/nanum/NanumBarunGothicBold.ttf";

int Usage() {
    std::fprintf(stderr, "usage: skingen OUT_DIR [--preview DIR] [--font REGULAR.ttf] [--bold BOLD.ttf]\n");
    return 2;
}

// Old pictures would shift the numbering of the pack: the folder holds only this run's files.
void RemoveOldPictures(const std::string& dir) {
    std::vector<platform::DirEntry> entries;
    if (platform::ListFolder(dir, entries) != platform::kOk) {
        return;
    }
    for (const platform::DirEntry& e : entries) {
        if (!e.isDirectory && e.name.size() > 4 && e.name.compare(e.name.size() - 4, 4, ".png") == 0) {
            platform::DeleteFile(dir + "/" + e.name);
        }
    }
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        return Usage();
    }
    const std::string outDir = argv[1];
    std::string previewDir, regular = kRegular, bold = kBold;
    for (int i = 2; i < argc; ++i) {
        const bool hasValue = i + 1 < argc;
        if (std::strcmp(argv[i], "--preview") == 0 && hasValue) {
            previewDir = argv[++i];
        } else if (std::strcmp(argv[i], "--font") == 0 && hasValue) {
            regular = argv[++i];
        } else if (std::strcmp(argv[i], "--bold") == 0 && hasValue) {
            bold = argv[++i];
        } else {
            return Usage();
        }
    }
    skin::SetFonts(regular, bold);
    if (!skin::UseFont(false)) {
        std::fprintf(stderr, "skingen: cannot load the font %s\n", regular.c_str());
        return 1;
    }
    if (platform::CreateFolderTree(outDir) != platform::kOk) {
        std::fprintf(stderr, "skingen: cannot create %s\n", outDir.c_str());
        return 1;
    }
    RemoveOldPictures(outDir);
    for (const SkinPicture& picture : SkinPictures()) {
        SkinCanvas canvas(picture.width, picture.height, picture.transparent);
        canvas.Paint(picture.paint);
        const std::string path = outDir + "/" + SkinFileName(picture);
        if (!canvas.Save(path)) {
            std::fprintf(stderr, "skingen: cannot write %s\n", path.c_str());
            return 1;
        }
    }
    if (!previewDir.empty()) {
        skin::UseFont(false);
        if (WriteSkinPreviews(outDir, previewDir) == 0) {
            return 1;
        }
    }
    return 0;
}

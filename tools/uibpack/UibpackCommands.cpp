/*
 * Builds, lists and unpacks image packs for the command line. Building reads a folder file by
 * file, takes the type from the extension, proves that each picture decodes, and only then passes
 * everything to the pack writer and stores the result. Listing and extracting open a finished pack
 * through UIRES and pair each successful LoadImage with a ReleaseImage. Users see entry numbers
 * from 1, while the pack is indexed from 0, so both commands convert at the edge.
 */
#include "tools/uibpack/UibpackCommands.h"

#include "images/BmpDecoder.h"
#include "images/JpegDecoder.h"
#include "images/PngDecoder.h"
#include "images/PngWriter.h"
#include "images/XimgConvert.h"
#include "platform/Files.h"
#include "uikit/res/UIRES.h"
#include "uikit/res/UiPackWriter.h"

#include <cstdio>
#include <ostream>
#include <vector>

namespace {

// 268,435,456 bytes. The error text in ReadSource spells out 256 MiB, so change the two together.
constexpr size_t kMaxSourceBytes = size_t{256} << 20;

const char* TypeName(int type) {
    switch (type) {
    case UIRES_BMP:
        return "BMP";
    case UIRES_PNG:
        return "PNG";
    case UIRES_RAW:
        return "RAW";
    case UIRES_JPEG:
        return "JPEG";
    default:
        return "?";
    }
}

// Raw entries are left out: the commands use this test to avoid asking for an image where there is
// none.
bool IsImageType(int type) {
    return type == UIRES_BMP || type == UIRES_PNG || type == UIRES_JPEG;
}

// The decoded image is thrown away; only success or failure counts. Types without a decoder here,
// such as raw data, pass unchecked.
bool DecodesAs(int16_t type, const std::string& data) {
    XIMG img;
    const auto* bytes = reinterpret_cast<const uint8_t*>(data.data());
    switch (type) {
    case UIRES_BMP:
        return DecodeBmpBytes(bytes, data.size(), &img) != 0;
    case UIRES_PNG:
        return DecodePngMemory(bytes, data.size(), &img) != 0;
    case UIRES_JPEG:
        return DecodeJpegMemory(bytes, data.size(), &img) != 0;
    default:
        return true;
    }
}

// Reads one source file of the folder into a pack source; false with a message on failure.
bool ReadSource(const std::string& dir, const platform::DirEntry& file, UiPackSource* source,
                std::ostream& err) {
    const std::string path = dir + "\\" + file.name;
    // The last dot decides: "a.b.png" gets the name "a.b" and the type of ".png". A file without a
    // dot keeps its whole name and is stored as raw data.
    const size_t dot = file.name.rfind('.');
    source->name = dot == std::string::npos ? file.name : file.name.substr(0, dot);
    source->type =
        dot == std::string::npos ? int16_t{UIRES_RAW} : UiPackTypeForExtension(file.name.substr(dot));
    // Comparing with the size from the folder listing also catches a file that changed between the
    // listing and the read.
    if (platform::ReadFileToString(path, source->data, kMaxSourceBytes) != platform::kOk ||
        source->data.size() != file.size) {
        err << "uibpack: cannot read " << path << " (unreadable or larger than 256 MiB)\n";
        return false;
    }
    if (!DecodesAs(source->type, source->data)) {
        err << "uibpack: " << path << " does not decode as " << TypeName(source->type) << "\n";
        return false;
    }
    return true;
}

// Parses a 1-based image number; false when `which` is not all digits.
bool ParseNumber(const std::string& which, int* number) {
    // Nine digits give at most 999,999,999, which fits a 32-bit int; a tenth could overflow the
    // sum below. On failure *number is left untouched.
    if (which.empty() || which.size() > 9) {
        return false;
    }
    int value = 0;
    for (char c : which) {
        if (c < '0' || c > '9') {
            return false;
        }
        value = value * 10 + (c - '0');
    }
    *number = value;
    return true;
}

} // namespace

int UibpackBuild(const std::string& dir, const std::string& outPath, std::ostream& out, std::ostream& err) {
    std::vector<platform::DirEntry> listing;
    if (platform::ListFolder(dir, listing) != platform::kOk) {
        err << "uibpack: cannot read the folder " << dir << "\n";
        return 1;
    }
    std::vector<UiPackSource> sources;
    for (const platform::DirEntry& file : listing) {
        // Subfolders and hidden files (".", "..", ".gitkeep") are not pictures of the skin.
        if (file.isDirectory || file.name.empty() || file.name[0] == '.') {
            continue;
        }
        UiPackSource source;
        // One bad file ends the build before anything is written, so an existing pack at outPath
        // stays as it was.
        if (!ReadSource(dir, file, &source, err)) {
            return 1;
        }
        sources.push_back(std::move(source));
    }
    std::string pack;
    std::string why;
    // Taken now because the sources are moved into the writer below and can no longer be counted
    // for the closing message.
    const size_t count = sources.size();
    if (!BuildUiPack(std::move(sources), UiPackOptions{}, &pack, &why)) {
        err << "uibpack: " << why << "\n";
        return 1;
    }
    if (platform::WriteFileAtomic(outPath, pack) != platform::kOk) {
        err << "uibpack: cannot write " << outPath << "\n";
        return 1;
    }
    out << "uibpack: " << count << " entries written to " << outPath << "\n";
    return 0;
}

int UibpackList(const std::string& packPath, std::ostream& out, std::ostream& err) {
    UIRES pack;
    if (!pack.OpenFile(packPath)) {
        err << "uibpack: cannot open the pack " << packPath << " (missing or damaged)\n";
        return 1;
    }
    int damaged = 0;
    out << "   #  name                             type      offset        size  image\n";
    for (int i = 0; i < pack.Count(); ++i) {
        const UIRES_ENTRY& entry = *pack.Entry(i);
        const char* name = pack.NameOf(i);
        // A name longer than 32 characters pushes the columns to the right, since the width only
        // pads. One too long for the buffer is cut off by snprintf instead of running past the
        // end.
        char line[512];
        std::snprintf(line, sizeof line, "%4d  %-32s %-5s %10u  %10u", i + 1, name != nullptr ? name : "-",
                      TypeName(entry.type), entry.dataOffset, entry.dataSize);
        out << line;
        if (IsImageType(entry.type)) {
            // Decoding each picture supplies its dimensions and also finds the damaged ones. It is
            // released before the next is loaded, so the loop holds one image at a time.
            const XIMG* img = pack.LoadImage(i, nullptr, 0);
            if (img != nullptr) {
                out << "  " << img->width << " x " << img->height << " " << XimgLayoutName(*img);
                pack.ReleaseImage(i, nullptr);
            } else {
                out << "  damaged";
                ++damaged;
            }
        }
        out << "\n";
    }
    // Checked after the loop so that the listing is complete even when the command fails.
    if (damaged != 0) {
        err << "uibpack: " << damaged << " image(s) of " << packPath << " do not decode\n";
        return 1;
    }
    return 0;
}

int UibpackExtract(const std::string& packPath, const std::string& which, const std::string& outPath,
                   std::ostream& err) {
    UIRES pack;
    if (!pack.OpenFile(packPath)) {
        err << "uibpack: cannot open the pack " << packPath << " (missing or damaged)\n";
        return 1;
    }
    int number = 0;
    // A string of up to nine digits is always taken as a number, so an entry named "12" cannot be
    // reached by that name. Anything else is looked up as a name. Number 0 becomes index -1 and is
    // turned away by the range check below.
    const int index = ParseNumber(which, &number) ? number - 1 : pack.FindByName(which);
    if (index < 0 || index >= pack.Count()) {
        err << "uibpack: no entry " << which << " in " << packPath << "\n";
        return 1;
    }
    if (!IsImageType(pack.TypeOf(index))) {
        err << "uibpack: entry " << which << " is not an image\n";
        return 1;
    }
    const XIMG* img = pack.LoadImage(index, nullptr, 0);
    if (img == nullptr) {
        err << "uibpack: image " << which << " does not decode\n";
        return 1;
    }
    // The result is kept in a variable so that the image is released whether or not the file could
    // be written.
    const bool written = WriteXimgPng(outPath, *img);
    pack.ReleaseImage(index, nullptr);
    if (!written) {
        err << "uibpack: cannot write " << outPath << "\n";
        return 1;
    }
    return 0;
}

// make-demo-content DIR [--size MIB] [--files N]: a sample content folder for update-server
// (layout in README.md): three vehicle lines with Korean names and pictures, and per line one
// update with a map set (NAVI\ZQ\DATA\KOR\map_version.set among it) and a firmware set. The data
// is pseudo-random but fixed, so two runs give the same files and CRCs.
#include "tools/make-demo-content/DemoPicture.h"

#include <json/json.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Catalogue reads the inner lists by position, so each submodel needs its five strings in this
// order. Generation is text here and becomes a number there.
struct Vehicle {
    const char* model;
    const char* name;
    uint32_t colour;
    std::vector<std::vector<const char*>> submodels; // code, name, year, generation, description
};

// A line's position in this list fixes its update number: 101, 102 and 103, counted the same way
// in Catalogue and in main. Inserting a line before others renumbers them, and any added line
// shrinks each update, because main divides bytes and files by the list's size.
const std::vector<Vehicle> kVehicles = {
    {"ALDER",
     "알더",
     0x2f6fb0,
     {{"AL-24", "알더 2024 (AL)", "2024", "2", "ALDER_AL24"},
      {"AL-25", "알더 2025 하이브리드", "2025", "3", "ALDER_AL25_HEV"}}},
    {"BIRCH",
     "버치",
     0xc0392b,
     {{"BR-23", "버치 2023", "2023", "1", "BIRCH_BR23"},
      {"BR-24", "버치 2024 스포츠", "2024", "2", "BIRCH_BR24_SPORT"}}},
    {"CEDAR", "시더", 0x27ae60, {{"CD-22", "시더 2022 EV", "2022", "1", "CEDAR_CD22_EV"}}},
};

// One state feeds all data files, so the order in which files and sizes are drawn decides their
// contents. It must not start at zero: the shifts and XORs in Next would then give zero for ever.
uint64_t g_state = 0x9E3779B97F4A7C15ull;
uint64_t Next() {
    g_state ^= g_state << 13;
    g_state ^= g_state >> 7;
    g_state ^= g_state << 17;
    return g_state;
}

// Draws whole blocks of 8192 words (64 KiB) even when fewer bytes are left. A file of 100000 bytes
// is written as 65536 and then 34464 bytes, yet moves the generator on by 16384 words. Size 0
// leaves an empty file and draws nothing.
bool WriteData(const fs::path& path, uint64_t size) {
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    std::vector<uint64_t> block(8192);
    while (size > 0 && out) {
        for (uint64_t& w : block)
            w = Next();
        uint64_t n = std::min<uint64_t>(size, block.size() * sizeof(uint64_t));
        out.write(reinterpret_cast<const char*>(block.data()), static_cast<std::streamsize>(n));
        size -= n;
    }
    return static_cast<bool>(out);
}

// Binary mode keeps line ends and PNG bytes as they are, on Windows too. The string's length
// decides how much is written, so zero bytes inside a picture do not cut it short.
bool WriteText(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out << text;
    return static_cast<bool>(out);
}

// One update: a map set and a firmware set of `files` files holding `bytes` in all; a few large
// files carry most of the bytes, as real map data does.
bool WriteUpdate(const fs::path& root, int id, const std::string& mapVersion, uint64_t bytes, int files) {
    fs::path map = root / "updates" / std::to_string(id) / "map";
    fs::path firmware = root / "updates" / std::to_string(id) / "firmware";
    bool ok = WriteText(map / "NAVI/ZQ/DATA/KOR/map_version.set",
                        "{\"map_data_version\":\"" + mapVersion + "\",\"region\":\"KOR\"}");
    const int large = 4;
    // With the defaults an update gets 64 MiB / 3 = 22369621 bytes: 13421772 for the large files,
    // 3355443 each, and 8947849 for the small ones.
    uint64_t largeBytes = bytes * 6 / 10, smallBytes = bytes - largeBytes;
    // The version file and the large files count towards the total, so 100 files leave 95 small
    // ones. The minimum of 1 keeps the divisions below valid and means an update has at least six
    // files.
    int small = std::max(files - large - 1, 1);
    for (int i = 0; i < large && ok; ++i)
        ok = WriteData((i < 3 ? map / "NAVI/ZQ/DATA/KOR" : firmware / "SYSTEM") /
                           (std::string(i < 3 ? "region_" : "system_image_") + std::to_string(i) + ".bin"),
                       largeBytes / large);
    for (int i = 0; i < small && ok; ++i) {
        // Each size lies between half and one and a half times the mean, so the total comes out
        // near smallBytes without being exact. For a mean of 94187 that is 47093 to 141280 bytes.
        uint64_t size = smallBytes / small / 2 + Next() % (smallBytes / small + 1);
        // Files 0, 5, 10 and so on go to the firmware set. Among these multiples of five the
        // parity alternates, which puts 0 and 10 in RES and 5 and 15 in APP.
        bool isMap = i % 5 != 0;
        fs::path dir = isMap ? map / "NAVI/ZQ/DATA/KOR" / ("tile_" + std::to_string(i % 12))
                             : firmware / (i % 2 ? "APP" : "RES");
        ok = WriteData(dir / ((isMap ? "poi " : "module_") + std::to_string(i) + ".dat"), size);
    }
    return ok;
}

// The id moves on once per vehicle line, not per submodel, so AL-24 and AL-25 both point at update
// 101. The folder names that main passes to WriteUpdate have to follow the same count.
Json::Value Catalogue(const std::string& mapVersion) {
    Json::Value root(Json::objectValue);
    root["models"] = Json::Value(Json::arrayValue);
    int id = 101;
    for (const Vehicle& v : kVehicles) {
        Json::Value model(Json::objectValue);
        model["model"] = v.model;
        model["name"] = v.name;
        model["submodels"] = Json::Value(Json::arrayValue);
        for (const auto& s : v.submodels) {
            Json::Value sub(Json::objectValue);
            sub["submodel"] = s[0];
            sub["name"] = s[1];
            sub["year"] = s[2];
            sub["generation"] = std::atoi(s[3]);
            sub["description"] = s[4];
            sub["picture"] = std::string(s[0]) + ".png";
            Json::Value latest(Json::objectValue);
            latest["id"] = id;
            // For the first submodel this gives "ALDER.STD_H.2024.1.0.AL-24".
            latest["firmware"] = std::string(v.model) + ".STD_H." + s[2] + ".1.0." + s[0];
            latest["map"] = mapVersion;
            latest["app"] = "3.1.0";
            latest["issue_date"] = "2026-12-01";
            latest["notice_url"] = "";
            latest["status"] = "released";
            sub["latest"] = latest;
            model["submodels"].append(sub);
        }
        root["models"].append(model);
        ++id;
    }
    return root;
}

int Usage() {
    std::fputs("usage: make-demo-content DIR [--size MIB] [--files N]\n", stderr);
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2 || argv[1][0] == '-')
        return Usage();
    fs::path root = argv[1];
    uint64_t mib = 64;
    int files = 300;
    for (int i = 2; i < argc; ++i) {
        std::string a = argv[i];
        if (i + 1 >= argc)
            return Usage();
        // Options come in pairs, so the value is taken before the name is checked. Text that is no
        // number gives 0 from atoll and ends in the usage message, as do zero and negative values.
        long long v = std::atoll(argv[++i]);
        if (v <= 0)
            return Usage();
        if (a == "--size")
            mib = static_cast<uint64_t>(v);
        else if (a == "--files")
            files = static_cast<int>(v);
        else
            return Usage();
    }
    const std::string mapVersion = "26.12.01";
    Json::StreamWriterBuilder writer;
    writer["emitUTF8"] = true;
    bool ok = WriteText(root / "catalogue.json", Json::writeString(writer, Catalogue(mapVersion)) + "\n") &&
              WriteText(root / "downloader.json",
                        "{\"id\":1,\"major_version\":" + std::to_string(MIREVO_PRIVATE_BUILD) +
                            ",\"download_url\":\"\"}\n");
    // The file names must match the "picture" entries in Catalogue. Submodels of one line get the
    // same picture, as only the line's colour goes into it.
    for (const Vehicle& v : kVehicles)
        for (const auto& s : v.submodels)
            ok = ok && WriteText(root / "pictures" / (std::string(s[0]) + ".png"),
                                 demo::MakeCarPicturePng(240, 150, v.colour));
    int updates = static_cast<int>(kVehicles.size());
    for (int i = 0; i < updates && ok; ++i)
        ok = WriteUpdate(root, 101 + i, mapVersion, (mib << 20) / updates, std::max(files / updates, 2));
    if (!ok) {
        std::fprintf(stderr, "make-demo-content: cannot write below %s\n", root.c_str());
        return 1;
    }
    std::printf("make-demo-content: wrote %s (about %llu MiB, %d files)\n", root.c_str(),
                static_cast<unsigned long long>(mib), files);
    return 0;
}

// The Debian package as a machine receives it, unpacked into a temporary root (dpkg-deb -x): every
// program answers from there, the package holds what the programs load and depends on what they
// link, and the installed updater and mirevo-cli run on the package's files while their logs,
// Save and downloads go to the user's data folder, never into the program folder.
#include "DeployTestSupport.h"

#include <gtest/gtest.h>

#include <csignal>
#include <set>

using namespace deploytest;

namespace {

const fs::path kPackageDir = MIREVO_PACKAGE_DIR;
const char* const kProgramFolder = "usr/lib/mirevoqrnb";

fs::path PackageFile() {
    if (fs::is_directory(kPackageDir))
        for (const auto& entry : fs::directory_iterator(kPackageDir))
            if (entry.path().extension() == ".deb")
                return entry.path();
    return {};
}

std::string Trim(std::string text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
        text.pop_back();
    return text;
}

// The Debian packages that ship files, by the paths asked for (a path that merged /usr keeps
// under another name is looked up by its real path); a file of no package is left out.
std::map<fs::path, std::string> OwnersOf(const std::set<fs::path>& files) {
    std::map<fs::path, std::string> owners;
    for (const bool real : {false, true}) {
        std::map<fs::path, fs::path> asked; // looked-up path -> path asked for
        std::string command = "dpkg-query -S";
        for (const fs::path& file : files)
            if (owners.count(file) == 0) {
                const fs::path lookup = real ? fs::weakly_canonical(file) : file;
                asked[lookup] = file;
                command += " '" + lookup.string() + "'";
            }
        std::istringstream lines(Shell(command + " 2>/dev/null").text);
        for (std::string line; std::getline(lines, line);) {
            const size_t split = line.find(": /");
            if (split == std::string::npos || asked.count(line.substr(split + 2)) == 0)
                continue;
            owners[asked[line.substr(split + 2)]] = line.substr(0, std::min(line.find(':'), line.find(',')));
        }
    }
    return owners;
}

// Every path below `root` with its size (links as their target text): what a run may not change.
std::map<std::string, std::string> Listing(const fs::path& root) {
    std::map<std::string, std::string> listing;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        const std::string path = entry.path().lexically_relative(root).generic_string();
        if (entry.is_symlink())
            listing[path] = "-> " + fs::read_symlink(entry.path()).string();
        else if (entry.is_regular_file())
            listing[path] = std::to_string(entry.file_size());
        else
            listing[path] = "folder";
    }
    return listing;
}

class Package : public ::testing::Test {
  protected:
    void SetUp() override {
        m_deb = PackageFile();
        ASSERT_FALSE(m_deb.empty()) << "no package in " << kPackageDir
                                    << " (the package_build test makes it)";
        ASSERT_EQ(Shell("dpkg-deb -x " + m_deb.string() + " " + Root().string()).code, 0);
    }

    fs::path Root() const { return m_work.Path() / "root"; }
    fs::path Folder() const { return Root() / kProgramFolder; }
    std::string Bin(const std::string& name) const { return (Root() / "usr/bin" / name).string(); }
    std::string Field(const std::string& name) const {
        return Trim(Shell("dpkg-deb -f " + m_deb.string() + " " + name).text);
    }

    TempFolder m_work;
    fs::path m_deb;
};

TEST_F(Package, EveryProgramAnswersFromTheUnpackedRoot) {
    for (const std::string name :
         {"MirevoQRNB", "MirevoQRNB_TrayApp", "mirevo-cli", "update-server", "uibpack"}) {
        const Output version = Shell(Bin(name) + " --version");
        EXPECT_EQ(version.code, 0) << name;
        EXPECT_EQ(version.text,
                  name + " " MIREVO_VERSION " (build " + std::to_string(MIREVO_PRIVATE_BUILD) + ")\n");
    }
    const Output help = Shell(Bin("mirevo-cli") + " --help");
    EXPECT_EQ(help.code, 0);
    EXPECT_EQ(help.text.rfind("usage: mirevo-cli", 0), 0u) << help.text;
    EXPECT_EQ(help.text, Shell(kProgramDir + "/mirevo-cli --help").text)
        << "the package holds another mirevo-cli";
    EXPECT_EQ(Field("Package"), "mirevoqrnb");
    EXPECT_EQ(Field("Version"), MIREVO_VERSION);
}

// Every library a packaged program links comes from a package that the package depends on.
TEST_F(Package, DependsOnTheLibrariesItLinksAndTheFont) {
    const std::string depends = Field("Depends");
    // The libraries each program names (readelf), where the loader finds them (ldd).
    std::set<fs::path> libraries;
    for (const auto& entry : fs::recursive_directory_iterator(Root())) {
        if (!entry.is_regular_file() || ReadFile(entry.path()).substr(0, 4) != "\x7f"
                                                                               "ELF")
            continue;
        const std::string file = entry.path().string();
        std::istringstream needed(
            Shell("readelf -d " + file + " | sed -n 's/.*Shared library: \\[\\(.*\\)\\]/\\1/p'").text);
        const std::string found = Shell("ldd " + file).text;
        for (std::string name; std::getline(needed, name);) {
            const size_t at = found.find(name + " => /");
            ASSERT_NE(at, std::string::npos) << name << " of " << file << " is not found:\n" << found;
            const size_t start = found.find('/', at);
            libraries.insert(found.substr(start, found.find(' ', start) - start));
        }
    }
    EXPECT_GE(libraries.size(), 5u);
    const std::map<fs::path, std::string> owners = OwnersOf(libraries);
    for (const fs::path& library : libraries) {
        ASSERT_EQ(owners.count(library), 1u) << library << " belongs to no package";
        const std::string& owner = owners.at(library);
        EXPECT_NE(depends.find(owner), std::string::npos)
            << library << " from " << owner << "; Depends: " << depends;
    }
    EXPECT_NE(depends.find("fonts-nanum"), std::string::npos) << depends;
}

TEST_F(Package, HoldsWhatTheProgramsLoad) {
    // The program folder as the programs expect it, and nothing a user would write.
    std::set<std::string> folder;
    for (const auto& [path, what] : Listing(Folder()))
        folder.insert(path);
    EXPECT_EQ(folder, (std::set<std::string>{"HALVIK", "HALVIK/IMAGE", "HALVIK/IMAGE/iconc.uib",
                                             "HALVIK/IMAGE/zq-pell2021.uib", "MirevoQRNB", "MirevoQRNB.png",
                                             "MirevoQRNB_TrayApp", "mirevo-cli", "system-install"}));

    // The skin pack is the build's and reads as a pack.
    const fs::path pack = Folder() / "HALVIK/IMAGE/zq-pell2021.uib";
    EXPECT_EQ(ReadFile(pack), ReadFile(kProgramDir + "/HALVIK/IMAGE/zq-pell2021.uib"));
    EXPECT_EQ(Shell(Bin("uibpack") + " list " + pack.string() + " >/dev/null").code, 0);

    // The font is the Nanum font of the package it depends on, the one the build places.
    const fs::path font = Folder() / "HALVIK/IMAGE/iconc.uib";
    ASSERT_TRUE(fs::is_symlink(font));
    const fs::path target = fs::read_symlink(font);
    EXPECT_TRUE(target.is_absolute()) << target;
    EXPECT_EQ(OwnersOf({target})[target], "fonts-nanum");
    EXPECT_EQ(ReadFile(target), ReadFile(kProgramDir + "/HALVIK/IMAGE/iconc.uib"));

    // The commands on the PATH reach the programs.
    for (const std::string name : {"MirevoQRNB", "MirevoQRNB_TrayApp", "mirevo-cli"})
        EXPECT_TRUE(fs::equivalent(Bin(name), Folder() / name)) << name;

    // The desktop entries name the installed program, its folder and its icon.
    for (const std::string entry : {"MirevoQRNB", "MirevoQRNB_TrayApp"}) {
        std::istringstream lines(ReadFile(Root() / "usr/share/applications" / (entry + ".desktop")));
        std::map<std::string, std::string> keys;
        for (std::string line; std::getline(lines, line);)
            if (const size_t eq = line.find('='); eq != std::string::npos)
                keys[line.substr(0, eq)] = line.substr(eq + 1);
        EXPECT_EQ(keys["Exec"], "\"/" + std::string(kProgramFolder) + "/" + entry + "\"") << entry;
        EXPECT_EQ(keys["Path"], "/" + std::string(kProgramFolder));
        EXPECT_TRUE(fs::is_regular_file(Root() / keys["Icon"].substr(1))) << keys["Icon"];
    }

    // The manual pages render without a complaint.
    for (const char* page : {"mirevo-cli.1.gz", "update-server.1.gz"}) {
        const fs::path file = Root() / "usr/share/man/man1" / page;
        ASSERT_TRUE(fs::is_regular_file(file)) << page;
        const Output render = Shell("LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z " +
                                    file.string() + " 2>&1 >/dev/null");
        EXPECT_EQ(render.code, 0) << page;
        EXPECT_EQ(render.text, "") << page;
    }
}

// The installed updater, started from the unpacked root against the packaged update-server: it
// opens its skin (or it would end before asking for the catalogue), does not offer to replace
// itself, and keeps its files in the user's data folder; so does mirevo-cli with its downloads.
TEST_F(Package, InstalledProgramsWriteOnlyIntoTheUsersDataFolder) {
    const fs::path content = m_work.Path() / "content";
    ASSERT_EQ(
        Shell(kToolsDir + "/make-demo-content " + content.string() + " --size 2 --files 10 >/dev/null").code,
        0);
    // A newer edition is on offer: an installed program must leave it to the package manager.
    m_work.Write("content/downloader.json",
                 "{\"id\":1,\"major_version\":99999999,\"download_url\":\"https://127.0.0.1:1/patch.exe\"}");
    ChildProcesses children;
    const int port = StartServer(children, Bin("update-server"), content, m_work.Path(), "server");
    ASSERT_GT(port, 0);

    const fs::path data = m_work.Path() / "data/MirevoQRNB";
    m_work.Write("config/MirevoQRNB/Software_MirevoQRNB_Updater_reserved.ini",
                 "[Software\\\\MirevoQRNB\\\\Updater\\\\reserved\\\\]\nUPDATE_SERVER_URL=127.0.0.1:" +
                     std::to_string(port) + "\nSSL=0\n");
    m_work.Write("volumes", "");
    fs::create_directories(m_work.Path() / "run");
    fs::permissions(m_work.Path() / "run", fs::perms::owner_all);
    const std::map<std::string, std::string> env = {{"HOME", m_work.Str() + "/home"},
                                                    {"XDG_CONFIG_HOME", m_work.Str() + "/config"},
                                                    {"XDG_DATA_HOME", m_work.Str() + "/data"},
                                                    {"XDG_RUNTIME_DIR", m_work.Str() + "/run"},
                                                    {"MIREVO_VOLUMES", m_work.Str() + "/volumes"},
                                                    {"SDL_VIDEODRIVER", "dummy"}};
    const std::map<std::string, std::string> before = Listing(Root());

    const pid_t updater = children.Start({Bin("MirevoQRNB")}, m_work.Str() + "/updater.err", env);
    ASSERT_GT(updater, 0);
    const bool catalogue = ChildProcesses::WaitUntil([&] {
        return ReadFile(data / "__DEBUG__.txt").find("NAVI_SVAPI_MODEL_LIST() END") != std::string::npos;
    });
    ::kill(updater, SIGKILL);
    children.WaitForExit(updater);
    ASSERT_TRUE(catalogue) << ReadFile(m_work.Path() / "updater.err") << ReadFile(data / "__DEBUG__.txt");
    EXPECT_NE(ReadFile(data / "__DEBUG__.txt").find("[SELFUPDATE] installed for the system"),
              std::string::npos);
    EXPECT_TRUE(fs::is_directory(data / "Save"));

    std::string command;
    for (const auto& [name, value] : env)
        command += name + "=" + value + " ";
    const Output download =
        Shell(command + Bin("mirevo-cli") + " --server 127.0.0.1:" + std::to_string(port) +
              " --http download ALDER AL-24 2>&1");
    ASSERT_EQ(download.code, 0) << download.text;
    const DemoUpdate update = FindDemoUpdate(content, "ALDER", "AL-24");
    for (const auto& [path, source] : update.files)
        EXPECT_EQ(FileCrc(data / "Download" / update.folder / path), FileCrc(source)) << path;

    EXPECT_EQ(Listing(Root()), before) << "an installed program wrote into its package's folders";
}

} // namespace

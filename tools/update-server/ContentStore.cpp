/*
 * Reads the content folder's JSON files into memory and answers lookups from them. Load has to
 * succeed first: it sets the root folder that the picture and update paths hang from and checks
 * the shape the catalogue loops rely on. Answers built from the catalogue reflect the moment of
 * Load, while pictures and update trees are looked up on disk at each call. The lookups are const
 * and build fresh values, so they leave the loaded state as it is.
 */
#include "tools/update-server/ContentStore.h"

#include <fstream>
#include <memory>
#include <sstream>

namespace updateserver {
namespace fs = std::filesystem;

bool ReadJsonFile(const fs::path& path, Json::Value& out, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot read " + path.string();
        return false;
    }
    std::stringstream text;
    text << in.rdbuf();
    std::string s = text.str();
    Json::CharReaderBuilder builder;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    std::string errors;
    if (!reader->parse(s.data(), s.data() + s.size(), &out, &errors)) {
        error = path.string() + ": " + errors;
        return false;
    }
    return true;
}

bool ContentStore::Load(const fs::path& folder, std::string& error) {
    m_root = folder;
    if (!ReadJsonFile(folder / "catalogue.json", m_catalogue, error))
        return false;
    // isObject comes first because indexing a non-object value by name is an error in jsoncpp.
    // Once "models" is known to be an array, the answers can loop over it without checking again.
    if (!m_catalogue.isObject() || !m_catalogue["models"].isArray()) {
        error = "catalogue.json: no array \"models\"";
        return false;
    }
    // These defaults stand when downloader.json is absent. A file that exists replaces the whole
    // object, and one that cannot be parsed makes Load fail.
    m_downloader = Json::Value(Json::objectValue);
    m_downloader["id"] = 1;
    m_downloader["major_version"] = 0;
    m_downloader["download_url"] = "";
    if (fs::exists(folder / "downloader.json") &&
        !ReadJsonFile(folder / "downloader.json", m_downloader, error))
        return false;
    return true;
}

Json::Value ContentStore::ModelListAnswer(const std::string& baseUrl) const {
    Json::Value answer(Json::objectValue);
    answer["models"] = Json::Value(Json::arrayValue);
    for (const Json::Value& model : m_catalogue["models"]) {
        Json::Value out = model;
        out["submodels"] = Json::Value(Json::arrayValue);
        // Indexing a const value by a missing name yields null, so a model without "submodels"
        // simply gets an empty array.
        for (const Json::Value& sub : model["submodels"]) {
            Json::Value s = sub;
            s.removeMember("latest");
            s.removeMember("picture");
            if (!sub.isMember("image_url") && sub["picture"].isString())
                s["image_url"] = baseUrl + "/pictures/" + sub["picture"].asString();
            out["submodels"].append(s);
        }
        answer["models"].append(out);
    }
    return answer;
}

std::optional<Json::Value> ContentStore::LatestAnswer(const std::string& model,
                                                      const std::string& submodel) const {
    for (const Json::Value& m : m_catalogue["models"]) {
        if (!m["model"].isString() || m["model"].asString() != model)
            continue;
        for (const Json::Value& s : m["submodels"]) {
            if (!s["submodel"].isString() || s["submodel"].asString() != submodel)
                continue;
            // A known submodel without an update is answered like an unknown pair.
            if (!s["latest"].isObject())
                return std::nullopt;
            // The names asked for overwrite any in "latest"; the description falls back to the
            // submodel's.
            Json::Value answer = s["latest"];
            answer["model"] = model;
            answer["submodel"] = submodel;
            if (!answer.isMember("description"))
                answer["description"] = s["description"];
            return answer;
        }
    }
    return std::nullopt;
}

Json::Value ContentStore::DownloaderAnswer() const {
    return m_downloader;
}

std::optional<fs::path> ContentStore::PicturePath(const std::string& name) const {
    // The name is joined to a path below, so one with a separator or made of dots, which could
    // lead out of pictures, is refused before that.
    if (name.empty() || name.find('/') != std::string::npos || name.find('\\') != std::string::npos ||
        name == "." || name == "..")
        return std::nullopt;
    fs::path path = m_root / "pictures" / name;
    std::error_code ec;
    if (!fs::is_regular_file(path, ec))
        return std::nullopt;
    return path;
}

std::optional<fs::path> ContentStore::UpdateTree(const std::string& id, const std::string& kind) const {
    // Both strings become path components, hence digits only here and two fixed words below. With
    // the error_code overload a failing file system check counts as not found instead of throwing.
    if (id.empty() || id.find_first_not_of("0123456789") != std::string::npos)
        return std::nullopt;
    if (kind != "map" && kind != "firmware")
        return std::nullopt;
    fs::path path = m_root / "updates" / id / kind;
    std::error_code ec;
    if (!fs::is_directory(path, ec))
        return std::nullopt;
    return path;
}

} // namespace updateserver

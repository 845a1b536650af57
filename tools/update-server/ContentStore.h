#pragma once
// The content folder of update-server, read once at start (layout in README.md):
//   catalogue.json            the models, their submodels, each submodel's picture and latest update
//   downloader.json           the downloader-version answer (optional)
//   pictures/NAME             submodel pictures, served at /pictures/NAME
//   updates/ID/map/...        the map files of update ID
//   updates/ID/firmware/...   its firmware files
#include <json/json.h>

#include <filesystem>
#include <optional>
#include <string>

namespace updateserver {

class ContentStore {
  public:
    bool Load(const std::filesystem::path& folder, std::string& error);

    // The model-list answer; picture names become "<baseUrl>/pictures/NAME".
    Json::Value ModelListAnswer(const std::string& baseUrl) const;
    // The latest-version answer of one submodel, or none for an unknown pair.
    std::optional<Json::Value> LatestAnswer(const std::string& model, const std::string& submodel) const;
    Json::Value DownloaderAnswer() const;
    // A picture file (a plain name inside pictures/), or none.
    std::optional<std::filesystem::path> PicturePath(const std::string& name) const;
    // The file tree of an update's kind ("map" or "firmware"), or none.
    std::optional<std::filesystem::path> UpdateTree(const std::string& id, const std::string& kind) const;

  private:
    std::filesystem::path m_root;
    Json::Value m_catalogue;
    Json::Value m_downloader;
};

bool ReadJsonFile(const std::filesystem::path& path, Json::Value& out, std::string& error);

} // namespace updateserver

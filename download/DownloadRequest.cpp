/*
 * Builds the request path of one file, giving the listed path a leading slash before encoding if
 * it has none: "a/b.bin" becomes "/a/b.bin".
 */
#include "download/DownloadRequest.h"

#include "service/UrlEncode.h"

namespace download {

std::string DownloadRequestPath(const std::string& updateId, const FileEntry& entry) {
    std::string path = entry.path;
    // Emptiness is tested first because front() needs a character.
    if (path.empty() || (path.front() != '/' && path.front() != '\\'))
        path.insert(path.begin(), '/');
    return "update/v1/updates/" + service::UrlEncode(updateId) + "/" + (entry.kind ? "map" : "firmware") +
           "/files/downloads?path=" + service::UrlEncode(path);
}

} // namespace download

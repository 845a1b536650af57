#pragma once
// The request path of one listed file:
// "update/v1/updates/<id>/<map|firmware>/files/downloads?path=<path>", with the id and the path
// percent-encoded, so that no character of a file name can change the request.
#include "download/FileEntry.h"

#include <string>

namespace download {

std::string DownloadRequestPath(const std::string& updateId, const FileEntry& entry);

} // namespace download

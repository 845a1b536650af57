#pragma once
// Submodel pictures: fetched by URL and decoded from memory with the toolkit's decoders.
#include "images/XIMG.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace workflow {

constexpr size_t kMaxPictureBytes = 2097152; // bytes beyond 2 MiB are dropped

// GET of the picture's address (agent "UPDATE_CLIENT", direct, certificates verified); the first
// 2 MiB of what arrives, or nothing when the exchange failed.
std::optional<std::vector<uint8_t>> FetchImage(const std::string& url);

// PNG, JPEG or BMP, told apart by their signatures. False (and an empty image) otherwise.
bool DecodePicture(const std::vector<uint8_t>& data, XIMG& image);

} // namespace workflow

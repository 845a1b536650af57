#pragma once
// One submodel row of the vehicle catalogue (an element of a model's "submodels").
#include "images/XIMG.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace workflow {

// Field widths of the rows, terminator included: texts are cut to width − 1 bytes at a
// character boundary.
constexpr size_t kCodeFieldBytes = 128;
constexpr size_t kNameFieldBytes = 128;
constexpr size_t kYearFieldBytes = 32;
constexpr size_t kDescriptionFieldBytes = 512;
constexpr size_t kImageUrlFieldBytes = 512;

struct SubmodelEntry {
    std::string code;        // "submodel"
    std::string name;        // "name"
    std::string year;        // "year"
    int32_t generation = 0;  // "generation"
    std::string description; // "description", as received (cut); the folder name derives from it
    std::string imageUrl;    // "image_url"
    XIMG image;              // the decoded picture, or empty
};

} // namespace workflow

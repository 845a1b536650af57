/*
 * Gets a submodel's picture over HTTP and decodes it into an image. FetchImage only delivers bytes
 * and does not look at their format; DecodePicture picks the decoder from the leading bytes, so
 * neither the address nor its file extension matters.
 */
#include "workflow/SubmodelPicture.h"

#include "base/Clock.h"
#include "images/BmpDecoder.h"
#include "images/JpegDecoder.h"
#include "images/PngDecoder.h"
#include "platform/HttpRequest.h"
#include "service/ServiceEndpoint.h"

#include <cstring>

namespace workflow {

std::optional<std::vector<uint8_t>> FetchImage(const std::string& url) {
    platform::HttpRequest request;
    request.method = "GET";
    request.url = url;
    request.userAgent = "UPDATE_CLIENT";
    request.caFile = service::CurrentServiceEndpoint().caFile;
    request.maxBodyBytes = kMaxPictureBytes;
    // Lets a running transfer be given up once the program is quitting.
    request.cancelled = [] { return UI_IsQuitting() != 0; };
    platform::HttpResponse response = platform::PerformHttpRequest(request);
    if (!response.transportOk)
        return std::nullopt;
    return std::vector<uint8_t>(response.body.begin(), response.body.end());
}

bool DecodePicture(const std::vector<uint8_t>& data, XIMG& image) {
    image.Clear();
    static const uint8_t kPng[] = {0x89, 'P', 'N', 'G'};
    const uint8_t* bytes = data.data();
    size_t size = data.size();
    int ok = 0;
    // Each size test comes before the bytes are read, so empty or very short data matches no
    // branch and ok stays 0.
    if (size >= 4 && std::memcmp(bytes, kPng, 4) == 0) {
        ok = DecodePngMemory(bytes, size, &image);
    } else if (size >= 2 && bytes[0] == 0xFF && bytes[1] == 0xD8) {
        ok = DecodeJpegMemory(bytes, size, &image);
    } else if (size >= 2 && bytes[0] == 'B' && bytes[1] == 'M') {
        ok = DecodeBmpBytes(bytes, size, &image);
    }
    // Drops whatever a failing decoder may have left in the image.
    if (ok == 0)
        image.Clear();
    return ok != 0;
}

} // namespace workflow

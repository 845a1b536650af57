/*
 * Turns the server's model-list answer into catalogue rows and holds the published rows for other
 * threads. ParseModelList builds a complete local vector without touching the catalogue's lock, so
 * slow picture fetches never block readers. Assign then swaps that vector in under the lock and
 * stores the row count in an atomic, which lets Count() work without the lock. Rows() hands out a
 * copy, while Read() runs a function on the rows with the lock held.
 */
#include "workflow/ModelCatalogue.h"

#include "platform/Text.h"
#include "service/JsonAnswer.h"
#include "workflow/SubmodelPicture.h"

namespace workflow {
namespace {

using service::MemberRead;

// fieldBytes counts a terminator, so a width of 128 keeps at most 127 bytes. On failure out keeps
// its previous value.
bool ReadText(const Json::Value& object, const char* name, size_t fieldBytes, std::string& out) {
    std::string text;
    if (service::ReadStringMember(object, name, text) != MemberRead::kOk)
        return false;
    out = platform::CutAtCharBoundary(text, fieldBytes - 1);
    return true;
}

std::optional<SubmodelEntry> ReadSubmodel(const Json::Value& element) {
    if (!service::HasMembers(element, {"submodel", "name", "year", "generation", "description", "image_url"}))
        return std::nullopt;
    SubmodelEntry entry;
    if (!ReadText(element, "submodel", kCodeFieldBytes, entry.code) ||
        !ReadText(element, "name", kNameFieldBytes, entry.name) ||
        !ReadText(element, "year", kYearFieldBytes, entry.year) ||
        !ReadText(element, "description", kDescriptionFieldBytes, entry.description) ||
        !ReadText(element, "image_url", kImageUrlFieldBytes, entry.imageUrl) ||
        service::ReadIntMember(element, "generation", entry.generation) != MemberRead::kOk)
        return std::nullopt;
    return entry;
}

// False when the stop request ended the parse.
bool ReadSubmodels(const Json::Value& list, ModelEntry& model, const PictureFetcher& fetch,
                   const std::atomic<bool>* stop) {
    // A "submodels" member that is not an array still leaves the model in the list, with no
    // submodels, and parsing goes on.
    if (!list.isArray())
        return true;
    model.submodels.reserve(list.size());
    for (const Json::Value& element : list) {
        std::optional<SubmodelEntry> entry = ReadSubmodel(element);
        if (!entry)
            continue;
        if (fetch) {
            // The fetch runs inline, once per kept submodel. When it yields nothing or the data
            // cannot be decoded, the row is still added with an empty image.
            std::optional<std::vector<uint8_t>> data = fetch(entry->imageUrl);
            if (data && !data->empty())
                DecodePicture(*data, entry->image);
        }
        model.submodels.push_back(std::move(*entry));
        // Tested only after the append, so a stop never leaves a half-filled row behind.
        if (stop != nullptr && stop->load())
            return false;
    }
    return true;
}

} // namespace

std::vector<ModelEntry> ParseModelList(const std::string& answer, const PictureFetcher& fetch,
                                       const std::atomic<bool>* stop) {
    std::vector<ModelEntry> models;
    Json::Value root;
    if (!service::ParseJson(answer, root) || !root.isObject())
        return models;
    // The cast picks the const operator[], which gives a null value for a missing name; the
    // non-const one would insert the member into the parsed answer.
    const Json::Value& list = static_cast<const Json::Value&>(root)["models"];
    if (!list.isArray())
        return models;
    try {
        for (const Json::Value& element : list) {
            if (!service::HasMembers(element, {"model", "name", "submodels"}))
                continue;
            ModelEntry model;
            if (!ReadText(element, "model", kCodeFieldBytes, model.code) ||
                !ReadText(element, "name", kNameFieldBytes, model.name))
                continue;
            bool go =
                ReadSubmodels(static_cast<const Json::Value&>(element)["submodels"], model, fetch, stop);
            // Added before go is tested, so a stop in the middle of a model keeps the submodels
            // read up to then.
            models.push_back(std::move(model));
            if (!go)
                break;
        }
    } catch (const std::exception&) {
        // JsonCpp rejects a conversion it cannot make; what was read so far stays.
    }
    return models;
}

void ModelCatalogue::Clear() {
    Assign({});
}

void ModelCatalogue::Assign(std::vector<ModelEntry> models) {
    std::vector<ModelEntry> old;
    {
        // old is declared outside this block, so it is destroyed only after the guard has released
        // the mutex.
        std::lock_guard lock(m_mutex);
        old.swap(m_models);
        m_models = std::move(models);
        m_count.store(m_models.size(), std::memory_order_release);
    }
    // The old rows and their pictures are freed outside the lock.
}

std::vector<ModelEntry> ModelCatalogue::Rows() const {
    std::lock_guard lock(m_mutex);
    return m_models;
}

void ModelCatalogue::Read(const std::function<void(const std::vector<ModelEntry>&)>& f) const {
    std::lock_guard lock(m_mutex);
    f(m_models);
}

ModelCatalogue& Catalogue() {
    static ModelCatalogue catalogue;
    return catalogue;
}

} // namespace workflow

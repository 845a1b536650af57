#pragma once
// The vehicle catalogue: the server's models in the order of its answer, each with its submodels
// and their pictures. One instance for the program, reached through Catalogue().
//
// Threads: the catalogue loader fills it on its worker while the user-interface thread shows only
// the wait popup; the user-interface thread reads the rows after the loader has finished, and may
// read Count() at any time. Rows are published as a whole under the catalogue's lock.
#include "workflow/ModelEntry.h"

#include <atomic>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace workflow {

// Fetches a submodel's picture by address (FetchImage in the program; tests put their own).
using PictureFetcher = std::function<std::optional<std::vector<uint8_t>>(const std::string& url)>;

// Parses a model-list answer into rows. A model without "model", "name" or "submodels", and a
// submodel without any of "submodel", "name", "year", "generation", "description", "image_url",
// is skipped, as is an element whose members have the wrong type. Texts are cut to their fields.
// fetch (optional) is called for each kept submodel's "image_url" and the data decoded. When
// stop is set after a submodel was appended, the rest of the answer is abandoned.
std::vector<ModelEntry> ParseModelList(const std::string& answer, const PictureFetcher& fetch = nullptr,
                                       const std::atomic<bool>* stop = nullptr);

class ModelCatalogue {
  public:
    void Clear();
    void Assign(std::vector<ModelEntry> models);
    size_t Count() const { return m_count.load(std::memory_order_acquire); }
    // A copy of the rows (pictures shared, not copied).
    std::vector<ModelEntry> Rows() const;
    // Runs f on the rows under the lock (no copy); f must not call back into the catalogue.
    void Read(const std::function<void(const std::vector<ModelEntry>&)>& f) const;

  private:
    mutable std::mutex m_mutex;
    std::vector<ModelEntry> m_models;
    std::atomic<size_t> m_count{0};
};

ModelCatalogue& Catalogue();

} // namespace workflow

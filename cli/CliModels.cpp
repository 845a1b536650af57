// mirevo-cli models: the vehicle catalogue of the server.
#include "app/Settings.h"
#include "cli/CliCommand.h"
#include "cli/CliJson.h"
#include "cli/CliSession.h"
#include "platform/Console.h"
#include "service/SessionToken.h"
#include "workflow/CatalogueLoader.h"

namespace cli {
namespace {

// Builds the tree from the inside out: append copies an lvalue, so each submodel and each model
// must be complete before it is appended.
Json::Value ModelsJson(const std::vector<workflow::ModelEntry>& models) {
    Json::Value root(Json::objectValue);
    root["models"] = Json::Value(Json::arrayValue);
    for (const workflow::ModelEntry& m : models) {
        Json::Value model(Json::objectValue);
        model["model"] = m.code;
        model["name"] = m.name;
        // Set before the loop so that a model without submodels carries an empty array; otherwise
        // the key would be missing.
        model["submodels"] = Json::Value(Json::arrayValue);
        for (const workflow::SubmodelEntry& s : m.submodels) {
            Json::Value sub(Json::objectValue);
            sub["submodel"] = s.code;
            sub["name"] = s.name;
            sub["year"] = s.year;
            sub["generation"] = s.generation;
            sub["description"] = s.description;
            sub["image_url"] = s.imageUrl;
            model["submodels"].append(sub);
        }
        root["models"].append(model);
    }
    return root;
}

// A model's line starts with its code and a submodel's line with a tab, so the first column tells
// them apart and a submodel belongs to the last model above it. The image URL appears only in the
// JSON form.
void PrintModels(const std::vector<workflow::ModelEntry>& models, std::ostream& out) {
    for (const workflow::ModelEntry& m : models) {
        out << Printable(m.code) << '\t' << Printable(m.name) << '\n';
        for (const workflow::SubmodelEntry& s : m.submodels)
            out << '\t' << Printable(s.code) << '\t' << Printable(s.name) << '\t' << Printable(s.year) << '\t'
                << s.generation << '\t' << Printable(s.description) << '\n';
    }
}

int RunModels(const std::vector<std::string>& args, CliContext& context) {
    if (!args.empty())
        return UsageError(context, "models");
    if (app::AppSettings().serverUrl.empty())
        return Fail(context, "no update server: set UPDATE_SERVER_URL or pass --server HOST[:PORT]");
    workflow::WorkerThread::Context worker;
    workflow::CatalogueLoaderOptions options;
    options.fetch = nullptr; // the pictures are not needed here
    // Runs on the calling thread, so the rows are read after the load has returned. The outcome is
    // taken from the shared catalogue, where a failed load is recognised by an empty list.
    workflow::LoadCatalogue(worker, options);
    std::vector<workflow::ModelEntry> models = workflow::Catalogue().Rows();
    // Closed ahead of the checks below, so that the failure returns pass through it as well as the
    // successful one.
    CloseSession(service::AccessToken());
    // Tested before the general failure, because an interrupted load can also leave the list empty
    // and would then be blamed on the server. If rows did arrive, they are printed despite an
    // interrupt.
    if (models.empty() && platform::InterruptRequested())
        return Fail(context, "interrupted");
    if (models.empty())
        return Fail(context, "no vehicle catalogue from " + app::AppSettings().scheme + "://" +
                                 app::AppSettings().serverUrl);
    if (context.json) {
        context.out << JsonLine(ModelsJson(models));
    } else {
        PrintModels(models, context.out);
    }
    return kExitOk;
}

// Constructing this object is what makes the command known; RunCli finds the handler by the first
// string.
const CliRegistration kRegistration{"models", "models", "print the vehicle catalogue (models and submodels)",
                                    RunModels};

} // namespace
} // namespace cli

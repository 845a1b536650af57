// update-server: the reference update service over a content folder (see README.md).
#include "platform/VersionLine.h"
#include "tools/update-server/UpdateServer.h"

#include <cstdio>
#include <string>
#include <vector>

// Exit code 1 means the server could not start, 2 that the command line was unusable.
int main(int argc, char** argv) {
    if (platform::AsksForVersion(argc, argv))
        return platform::PrintVersion("update-server");
    std::vector<std::string> args(argv + 1, argv + argc);
    // A start without arguments counts as a mistake: usage goes to stderr with code 2, while
    // requested help goes to stdout with 0.
    if (args.empty() || args[0] == "--help" || args[0] == "-h") {
        std::fputs(updateserver::ServerUsage(), args.empty() ? stderr : stdout);
        return args.empty() ? 2 : 0;
    }
    updateserver::ServerOptions options;
    std::string error;
    if (!updateserver::ParseServerOptions(args, options, error)) {
        std::fprintf(stderr, "update-server: %s\n%s", error.c_str(), updateserver::ServerUsage());
        return 2;
    }
    updateserver::UpdateServer server;
    if (!server.Start(options, error)) {
        std::fprintf(stderr, "update-server: %s\n", error.c_str());
        return 1;
    }
    std::printf("update-server: listening on %s://%s:%d\n", options.https ? "https" : "http",
                options.bind.c_str(), server.Port());
    // A piped stdout is usually fully buffered, so without the flush a waiting parent would not
    // see the port while Wait() blocks.
    std::fflush(stdout);
    server.Wait();
    return 0;
}

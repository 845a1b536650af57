/*
 * Keeps a process-wide count of SIGINT and SIGTERM that callers can poll, and a switch for echoing
 * debug text to stderr.
 */
#include "platform/Console.h"

#include <atomic>
#include <csignal>
#include <cstdio>
#include <unistd.h>

namespace platform {
namespace {

std::atomic<int> g_interrupts{0};
std::atomic<bool> g_debugEcho{true};

void OnSignal(int signal) {
    // fetch_add returns the old count: the first signal gets 0 and is only noted, the second gets
    // 1 and is raised again with the default action.
    if (g_interrupts.fetch_add(1) >= 1) {
        std::signal(signal, SIG_DFL);
        std::raise(signal);
    }
}

} // namespace

void InstallInterruptFlag() {
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

bool InterruptRequested() {
    return g_interrupts.load() > 0;
}

bool IsTerminal(int stream) {
    return isatty(stream == 2 ? STDERR_FILENO : STDOUT_FILENO) == 1;
}

void SetDebugEcho(bool on) {
    g_debugEcho.store(on);
}

void DebugEcho(const char* text) {
    if (g_debugEcho.load())
        std::fputs(text, stderr);
}

} // namespace platform

// zq640-devsim: a simulated ZQ640 on a Unix socket, and its control command.
//
//   zq640-devsim [--socket PATH] [--rate HZ] [--unplugged] [--seed N] [--writes-kept N]
//   zq640-devsim ctl [--socket PATH] COMMAND...      (`ctl help` lists them)
#include "ControlClient.h"
#include "ControlCommands.h"
#include "DevSimWire.h"
#include "Server.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

devsim::Server* gServer = nullptr;

void onSignal(int) { gServer->signalStop(); }

void usage(FILE* to)
{
    std::fprintf(to,
                 "usage: zq640-devsim [--socket PATH] [--rate HZ] [--unplugged] [--seed N] [--writes-kept N]\n"
                 "       zq640-devsim ctl [--socket PATH] COMMAND...\n"
                 "The socket is $ZQ640_DEVSIM_SOCKET (the plug-in's too), else %s.\n"
                 "Control commands:\n%s",
                 devsim::defaultSocketPath().c_str(), devsim::controlHelp());
}

bool parseNumber(const char* s, unsigned long max, unsigned long* out)
{
    char* end = nullptr;
    unsigned long v = std::strtoul(s, &end, 10);
    if (!*s || *end || v > max)
        return false;
    *out = v;
    return true;
}

int runControl(int argc, char** argv)
{
    std::string socket = devsim::clientSocketPath();
    int i = 0;
    if (i + 1 < argc && std::strcmp(argv[i], "--socket") == 0) {
        socket = argv[i + 1];
        i += 2;
    }
    std::string command;
    for (; i < argc; ++i)
        command += (command.empty() ? "" : " ") + std::string(argv[i]);
    if (command.empty()) {
        usage(stderr);
        return 2;
    }
    devsim::ControlReply reply;
    std::string error;
    if (!devsim::sendControl(socket, command, reply, &error)) {
        std::fprintf(stderr, "zq640-devsim: %s\n", error.c_str());
        return 1;
    }
    if (!reply.text.empty())
        std::fprintf(reply.ok ? stdout : stderr, "%s%s\n", reply.ok ? "" : "zq640-devsim: ", reply.text.c_str());
    return reply.ok ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc >= 2 && std::strcmp(argv[1], "ctl") == 0)
        return runControl(argc - 2, argv + 2);

    devsim::ServerOptions options;
    options.socketPath = devsim::clientSocketPath();
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        unsigned long n = 0;
        if (a == "--socket" && i + 1 < argc) {
            options.socketPath = argv[++i];
        } else if (a == "--rate" && i + 1 < argc && parseNumber(argv[i + 1], 0xFFFFFFFFul, &n) &&
                   devsim::sampleRateCode(static_cast<uint32_t>(n)) >= 0) {
            options.sampleRate = static_cast<uint32_t>(n);
            ++i;
        } else if (a == "--writes-kept" && i + 1 < argc &&
                   parseNumber(argv[i + 1], devsim::TrafficLog::kMaxWrites, &n) && n > 0) {
            options.writesKept = n;
            ++i;
        } else if (a == "--unplugged") {
            options.plugged = false;
        } else if (a == "--seed" && i + 1 < argc && parseNumber(argv[i + 1], 0xFFFFFFFFul, &n)) {
            options.faultSeed = static_cast<uint32_t>(n);
            ++i;
        } else if (a == "--help" || a == "-h") {
            usage(stdout);
            return 0;
        } else {
            usage(stderr);
            return 2;
        }
    }

    devsim::Server server(options);
    std::string error;
    if (!server.listen(&error)) {
        std::fprintf(stderr, "zq640-devsim: %s\n", error.c_str());
        return 1;
    }
    gServer = &server;
    struct sigaction sa {};
    sa.sa_handler = onSignal;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);
    std::signal(SIGPIPE, SIG_IGN);
    std::printf("zq640-devsim: a ZQ640 at %u Hz, %s, on %s\n", options.sampleRate,
                options.plugged ? "plugged in" : "unplugged", options.socketPath.c_str());
    std::fflush(stdout);
    const int rc = server.run();
    sa.sa_handler = SIG_DFL;
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);
    gServer = nullptr;
    return rc;
}

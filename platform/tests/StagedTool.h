// Runs a program of the stage's bin folder with arguments and collects its
// exit status and its output (stdout and stderr together).
#pragma once

#include "TestDirs.h"

#include <cstdio>
#include <string>
#include <vector>

#include <sys/wait.h>

struct ToolRun {
    int status; // exit status; -1 when it could not run or did not exit
    std::string out;
};

inline ToolRun runStagedTool(const std::string& program, const std::vector<std::string>& args)
{
    // A program that waits on something is ended (status 124) instead of
    // holding up the test.
    std::string command = "timeout -k 5 120 '" + envOr("ZQ640_STAGE_DIR", "stage") + "/bin/" + program + "'";
    for (const std::string& a : args)
        command += " '" + a + "'";
    FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
    if (!pipe)
        return {-1, "cannot run " + command};
    std::string out;
    char buffer[256];
    while (size_t n = std::fread(buffer, 1, sizeof buffer, pipe))
        out.append(buffer, n);
    const int status = ::pclose(pipe);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}

inline bool fileExists(const std::string& path)
{
    return std::ifstream(path).good();
}

// The terminal as another process beside the office program in a test: hours_peer (see
// hours_peer.cpp) run with these arguments to its end; its exit status (-1 when it could not start).
#pragma once

#include <spawn.h>
#include <sys/wait.h>

#include <string>
#include <vector>

extern "C" char** environ;

inline int Terminal(std::vector<std::string> args) {
    args.insert(args.begin(), KORV_HOURS_PEER);
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (::posix_spawn(&pid, KORV_HOURS_PEER, nullptr, nullptr, argv.data(), environ) != 0) return -1;
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

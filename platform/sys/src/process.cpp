/*
 * Starts other programs without waiting for them and ends the present one. StartDetached does the
 * work and OpenWithViewer builds on it, after finding the file's name as it is on disk. A started
 * program runs in its own session, with nothing to read on its input and the caller's environment.
 * Both ways of ending pass through ExitNow, except under the address sanitizer.
 */
#include "korvsys/process.h"

#include "korvsys/files.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

extern char** environ;

namespace sys {

namespace {

// Why a program could not be started, in the user's words.
std::string Start_Failure(int error) {
    switch (error) {
        case ENOENT: return "programme introuvable";
        case EACCES:
        case EPERM: return "accès refusé";
        case ENOEXEC: return "ce fichier n'est pas un programme";
        case ENOMEM:
        case EAGAIN: return "mémoire ou ressources insuffisantes";
        default: return "erreur système " + std::to_string(error);
    }
}

}  // namespace

std::string StartDetached(const std::string& program, const std::vector<std::string>& arguments) {
    if (program.empty()) return "aucun programme indiqué";
    std::vector<std::string> args;
    args.push_back(program);
    args.insert(args.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    // The pointers lead into the strings of args, which must stay unchanged until the program is
    // started. By convention the first is the program's own name.
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);

    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);

    pid_t pid = 0;
    // Only the second form searches PATH; a name with a slash is taken as a path.
    int rc = program.find('/') != std::string::npos
                 ? posix_spawn(&pid, program.c_str(), &actions, &attr, argv.data(), environ)
                 : posix_spawnp(&pid, program.c_str(), &actions, &attr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    // The spawn functions return the error number itself; errno is not used.
    if (rc != 0) return Start_Failure(rc);
    // Nobody waits for a detached program; collect its status when it ends so that it leaves
    // no zombie behind.
    std::thread([pid] {
        // The thread outlives this function, so it holds its own copy of pid. A wait interrupted
        // by a signal is taken up again.
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return {};
}

bool OpenWithViewer(const std::string& file) {
    if (!FileExists(file)) return false;
    // The viewer is handed the spelling found on disk, since it would not find the file under
    // another letter case.
    auto resolved = ResolveNoCase(file);
    return StartDetached("xdg-open", {resolved ? resolved->string() : file}).empty();
}

void Beep() {
    // With the error stream sent to a file or a pipe, no bell character is written into it.
    if (isatty(STDERR_FILENO)) {
        std::fputc('\a', stderr);
        std::fflush(stderr);
    }
}

void ExitNow(int status) {
    // _Exit does not promise to write out buffered output, so all open C output streams are
    // flushed first.
    std::fflush(nullptr);
    std::_Exit(status);
}

void EndProcess(int status) {
#if defined(__SANITIZE_ADDRESS__)
    std::exit(status);
#else
    ExitNow(status);
#endif
}

}  // namespace sys

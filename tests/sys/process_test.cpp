#include "korvsys/process.h"
#include "korvsys/system.h"
#include "support/support.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>

namespace fs = std::filesystem;

TEST(Process, StartsWithExactlyTheArgumentsGivenAndNoShell) {
    support::TempDir dir("spawn");
    // A shell would split this name and run the second command.
    std::string name = (dir / "a b;touch injected").string();
    ASSERT_EQ(sys::StartDetached("touch", {name}), "");
    for (int i = 0; i < 1000 && !fs::exists(name); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_TRUE(fs::exists(name));
    EXPECT_FALSE(fs::exists(dir / "injected"));
    EXPECT_FALSE(fs::exists("injected"));
}

TEST(Process, ReportsAProgramThatCannotStart) {
    EXPECT_EQ(sys::StartDetached("/no/such/program", {}), "programme introuvable");
    EXPECT_NE(sys::StartDetached("", {}), "");
    EXPECT_FALSE(sys::OpenWithViewer("/no/such/file.chm"));
}

TEST(System, NoRegistryNoWindows) {
    EXPECT_EQ(sys::WindowsVersion(), "");
    EXPECT_EQ(sys::SystemFolder(), "");
    EXPECT_FALSE(sys::RegistryValue("SOFTWARE\\Microsoft\\Shared Tools\\DAO350", "Path"));
}

TEST(System, CommandLineIsTheArgumentsAfterTheProgramName) {
    const char* none[] = {"korvatel"};
    sys::SetCommandLine(1, none);
    EXPECT_EQ(sys::CommandLine(), "");
    const char* one[] = {"korvatel", "/3"};
    sys::SetCommandLine(2, one);
    EXPECT_EQ(sys::CommandLine(), "/3");
    const char* two[] = {"korvatel", "/1", "2"};
    sys::SetCommandLine(3, two);
    EXPECT_EQ(sys::CommandLine(), "/1 2");
    sys::SetCommandLine(0, nullptr);
    EXPECT_EQ(sys::CommandLine(), "");
}

// A program ending at once (no teardown) still hands on what it wrote and its status: the text
// left in the standard output's buffer, without a line end, reaches the reader.
TEST(Process, EndingAtOnceDeliversWhatWasWrittenAndTheStatus) {
    int out[2];
    ASSERT_EQ(::pipe(out), 0);
    std::fflush(nullptr);  // nothing of this process's own output is written twice
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::dup2(out[1], 1);
        ::close(out[0]);
        ::close(out[1]);
        std::printf("fenêtres fermées, bases closes");
        sys::ExitNow(7);
    }
    ::close(out[1]);
    std::string got;
    char buf[256];
    for (ssize_t n; (n = ::read(out[0], buf, sizeof buf)) > 0;) got.append(buf, static_cast<std::size_t>(n));
    ::close(out[0]);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_EQ(got, "fenêtres fermées, bases closes");
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 7);
}

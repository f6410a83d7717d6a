/*
 * Checks how Windows paths become local ones: the drive letter is replaced by a folder,
 * backslashes turn into slashes, and names are matched to existing entries without regard to case.
 */
#include "korvsys/winpath.h"
#include "support/support.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;

TEST(WinPath, MapsDriveLettersAndBackslashes) {
    // Only E has its own folder; C and D fall back to the second member. That folder does not
    // exist, so names keep the case they were typed in.
    sys::DriveFolders drives{{{'E', "/mnt/e"}}, "/nonexistent/site"};
    struct Case { const char* in; const char* out; };
    const Case cases[] = {
        {"C:\\MALTRESO\\DATA\\", "/nonexistent/site/MALTRESO/DATA/"},
        {"c:\\MALTRESO\\EvolutionV95.MDB", "/nonexistent/site/MALTRESO/EvolutionV95.MDB"},
        {"E:\\SUITE\\DATA2024\\", "/mnt/e/SUITE/DATA2024/"},
        {"e:\\", "/mnt/e/"},
        {"D:", "/nonexistent/site/"},
        {"D:file.txt", "/nonexistent/site/file.txt"},
        {"DATA\\sub\\", "DATA/sub/"},
        {"/already/local/", "/already/local/"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(sys::MapWindowsPath(c.in, drives), c.out) << c.in;
}

TEST(WinPath, ResolvesTheExistingComponentsWithoutRegardToCase) {
    support::TempDir dir("winpath");
    const fs::path site = dir.path();
    fs::create_directories(site / "Maltreso" / "Data");
    sys::DriveFolders drives{{}, site.string()};
    EXPECT_EQ(sys::MapWindowsPath("C:\\MALTRESO\\DATA\\", drives), (site / "Maltreso" / "Data").string() + "/");
    // Matching stops at the first missing name: MALTRESO becomes the existing Maltreso, while NEW
    // and x.mdb stay as typed.
    EXPECT_EQ(sys::MapWindowsPath("C:\\MALTRESO\\NEW\\x.mdb", drives), (site / "Maltreso" / "NEW" / "x.mdb").string());
}

TEST(WinPath, DriveLetterDetection) {
    EXPECT_TRUE(sys::HasDriveLetter("c:\\"));
    EXPECT_TRUE(sys::HasDriveLetter("Z:"));
    // The first character must be a letter and the second a colon.
    EXPECT_FALSE(sys::HasDriveLetter("1:"));
    EXPECT_FALSE(sys::HasDriveLetter("/c:"));
    EXPECT_FALSE(sys::HasDriveLetter("c"));
}

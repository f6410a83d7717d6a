/*
 * Checks how the path helpers cut and join folders as plain text, with Windows and Unix separators
 * alike.
 */
#include "services/paths.h"

#include <gtest/gtest.h>

using namespace core;

TEST(Repert_Pere, FolderPartOfAPath) {
    struct Case { const char* in; const char* out; };
    // The text is kept up to and including the last separator, the colon of a drive counting as
    // one: "D:file" gives "D:". A path that already ends with a separator comes back whole.
    const Case cases[] = {
        {"C:\\MALTRESO\\KORVATEL", "C:\\MALTRESO\\"},
        {"C:\\", "C:\\"},
        {"D:file", "D:"},
        {"name", ""},
        {"", ""},
        {"C:\\MALTRESO\\", "C:\\MALTRESO\\"},
        {"/srv/site/work", "/srv/site/"},
        {"/srv/site/", "/srv/site/"},
        {"/", "/"},
    };
    for (const auto& c : cases) EXPECT_EQ(Repert_Pere(c.in), c.out) << c.in;
}

TEST(Data_Folder, LastFolderName) {
    struct Case { const char* in; const char* out; };
    // A closing separator is left aside before the last name is taken. "DATA\\" has no separator
    // before its name and comes back unchanged, whereas "\\DATA\\" gives "DATA".
    const Case cases[] = {
        {"C:\\MALTRESO\\DATA\\", "DATA"},
        {"E:\\SUITE\\DATA2024\\", "DATA2024"},
        {"/srv/site/DATA/", "DATA"},
        {"", ""},
        {"DATA\\", "DATA\\"},
        {"\\DATA\\", "DATA"},
        {"/srv/DATA", "DATA"},
    };
    for (const auto& c : cases) EXPECT_EQ(Data_Folder_Of(c.in), c.out) << c.in;
}

TEST(Join_Path, OneSeparatorBetweenFolderAndFile) {
    struct Case { const char* folder; const char* file; const char* out; };
    // A missing separator is added as "/", even to a Windows folder; an empty folder adds none, so
    // the file name stays relative.
    const Case cases[] = {
        {"/srv/site/DATA/", "DURVINAS.mdb", "/srv/site/DATA/DURVINAS.mdb"},
        {"/srv/site/DATA", "DURVINAS.mdb", "/srv/site/DATA/DURVINAS.mdb"},
        {"C:\\MALTRESO\\DATA\\", "BDTRAD.MDB", "C:\\MALTRESO\\DATA\\BDTRAD.MDB"},
        {"C:\\MALTRESO\\DATA", "BDTRAD.MDB", "C:\\MALTRESO\\DATA/BDTRAD.MDB"},
        {"", "DBPATH.MDB", "DBPATH.MDB"},
    };
    for (const auto& c : cases) EXPECT_EQ(Join_Path(c.folder, c.file), c.out) << c.folder;
}

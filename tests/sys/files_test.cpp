/*
 * Checks the file functions of sys against real files in a temporary folder: lookup without regard
 * to case, deletion and creation, reading and writing lines in Windows-1252, and name patterns.
 * The fixture gives each test a new folder, so the files of one test are not seen by another.
 */
#include "korvsys/files.h"
#include "support/support.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>

namespace fs = std::filesystem;

namespace {

class Folder : public ::testing::Test {
protected:
    // Makes the parent folders first, and opens in binary so that line ends and code page bytes
    // reach the disk exactly as given.
    void Write(const fs::path& p, const std::string& bytes) {
        fs::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << bytes;
    }
    // Must stay declared before root, which is initialized from it.
    support::TempDir dir{"sys"};
    fs::path root = dir.path();
};

}  // namespace

TEST_F(Folder, ResolvesEveryComponentWithoutRegardToCase) {
    Write(root / "Site" / "Data" / "DURVINAS.mdb", "x");
    auto r = sys::ResolveNoCase(root / "SITE" / "data" / "durvinas.MDB");
    ASSERT_TRUE(r);
    EXPECT_EQ(*r, root / "Site" / "Data" / "DURVINAS.mdb");
    EXPECT_TRUE(sys::FileExists(root / "site/DATA/Durvinas.mdb"));
    EXPECT_FALSE(sys::FileExists(root / "site/DATA"));  // a folder is no file
    EXPECT_TRUE(sys::FolderExists(root / "site/DATA"));
    // A missing folder in the middle of the path fails the whole lookup, even though the last name
    // exists elsewhere.
    EXPECT_FALSE(sys::ResolveNoCase(root / "site/missing/durvinas.mdb"));
    EXPECT_FALSE(sys::ResolveNoCase(""));
}

TEST_F(Folder, DeleteAndCreate) {
    Write(root / "BDLOC.MDB", "x");
    EXPECT_TRUE(sys::DeleteFile(root / "bdloc.mdb"));
    EXPECT_FALSE(fs::exists(root / "BDLOC.MDB"));
    EXPECT_FALSE(sys::DeleteFile(root / "bdloc.mdb"));
    EXPECT_TRUE(sys::CreateFolder(root / "a" / "b"));
    EXPECT_TRUE(fs::is_directory(root / "a" / "b"));
}

TEST_F(Folder, ReadsLinesInTheWindowsCodePage) {
    // The byte E9 is é in Windows-1252. The text mixes CRLF and bare LF, holds an empty line and
    // stops without a line end; the last piece still counts as a line.
    Write(root / "MALTRESO.ini", "MIRE=OFF\r\nFONT=Bahnschrift \xE9l\xE9gante\r\n\r\nlast\nno end");
    auto lines = sys::ReadLinesCp1252(root / "maltreso.INI");
    ASSERT_TRUE(lines);
    EXPECT_EQ(*lines, (std::vector<std::string>{"MIRE=OFF", "FONT=Bahnschrift élégante", "", "last", "no end"}));
    EXPECT_FALSE(sys::ReadLinesCp1252(root / "none.ini"));
    // A folder of that name has no lines to give.
    fs::create_directories(root / "FOLDER.INI");
    EXPECT_FALSE(sys::ReadLinesCp1252(root / "folder.ini"));
    // A file longer than one read, a line end cut between two of them.
    std::string big(8191, 'a');
    // The 8191 letters put CR at offset 8191 and LF at offset 8192, so a reader taking 8192 bytes
    // at a time gets them in separate blocks.
    big += "\r\nb\r\n";
    big += std::string(9000, 'c');
    Write(root / "BIG.INI", big);
    lines = sys::ReadLinesCp1252(root / "big.ini");
    ASSERT_TRUE(lines);
    EXPECT_EQ(*lines, (std::vector<std::string>{std::string(8191, 'a'), "b", std::string(9000, 'c')}));
}

TEST_F(Folder, WritesCp1252WithCrLf) {
    ASSERT_TRUE(sys::WriteLinesCp1252(root / "DAOCHECK.LOG", {"Contrôle", " "}));
    std::ifstream in(root / "DAOCHECK.LOG", std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The last line gets its CRLF too, and the line holding one blank is not trimmed.
    EXPECT_EQ(bytes, "Contr\xF4le\r\n \r\n");
    EXPECT_FALSE(sys::WriteLinesCp1252(root / "no" / "such" / "folder" / "x.log", {"a"}));
}

TEST(Pattern, StarAndQuestionMarkIgnoringCase) {
    struct Case { const char* name; const char* pattern; bool match; };
    // The pattern has to cover the whole name, so heures.rptx and xheures.rpt fail. A star may
    // stand for nothing, as in heures.rpt, but a question mark takes exactly one character.
    const Case cases[] = {
        {"HEURES_A4.RPT", "heures*.rpt", true},
        {"heures.rpt", "HEURES*.RPT", true},
        {"heures.rptx", "heures*.rpt", false},
        {"Modele.dotx", "modele*.dot*", true},
        {"xheures.rpt", "heures*.rpt", false},
        {"a.rpt", "?.rpt", true},
        {"ab.rpt", "?.rpt", false},
        {"", "*", true},
    };
    for (const auto& c : cases) EXPECT_EQ(sys::MatchesPattern(c.name, c.pattern), c.match) << c.name << " " << c.pattern;
}

TEST_F(Folder, FindFilesListsMatchingFilesOnly) {
    Write(root / "HEURES1.rpt", "x");
    Write(root / "heures2.RPT", "x");
    Write(root / "autre.rpt", "x");
    fs::create_directories(root / "heures3.rpt");  // a folder is not listed
    auto names = sys::FindFiles(root, "HEURES*.rpt");
    // Compared as a set, so the order of the listing does not matter; the names must keep their
    // case on disk.
    std::set<std::string> got(names.begin(), names.end());
    EXPECT_EQ(got, (std::set<std::string>{"HEURES1.rpt", "heures2.RPT"}));
    EXPECT_TRUE(sys::FindFiles(root / "none", "*").empty());
}

TEST(Folders, WorkingAndProgramFolders) {
    EXPECT_EQ(sys::WorkingFolder(), fs::current_path().string());
    // Relies on an entry named test_sys in the program's folder, so renaming it means changing
    // this line.
    EXPECT_TRUE(fs::exists(fs::path(sys::ProgramFolder()) / "test_sys"));
}

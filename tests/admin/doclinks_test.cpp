// The document-link program started on a record, with a stand-in that writes down its arguments.
#include "services/declare.h"
#include "services/doclinks.h"
#include "services/host.h"
#include "support/support.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace {

namespace fs = std::filesystem;

TEST(Document_Link, CommandLineOfTheLinkProgram) {
    struct Case {
        const char *stock, *programFolder, *type, *key, *program, *database, *argument;
    };
    // The program is expected one level above the program folder, so C:\APPS\BIN gives
    // C:\APPS\VDOLVANE.exe, and the separator follows the style of the folder given. The argument
    // joins stock folder, type and key with commas and keeps a space in the key as it is. An empty
    // stock folder leaves the bare DOLVANE.MDB and an argument that starts with a comma.
    const Case cases[] = {
        {"D:\\STOCK\\", "C:\\APPS\\BIN", "VOXA-OPER", "0012", "C:\\APPS\\VDOLVANE.exe", "D:\\STOCK\\DOLVANE.MDB",
         "D:\\STOCK\\,VOXA-OPER,0012"},
        {"/srv/stock/", "/opt/korvatel/bin", "VOXA-OPER", "A 1", "/opt/korvatel/VDOLVANE.exe", "/srv/stock/DOLVANE.MDB",
         "/srv/stock/,VOXA-OPER,A 1"},
        {"", "/opt/korvatel/bin", "VOXA-OPER", "0012", "/opt/korvatel/VDOLVANE.exe", "DOLVANE.MDB", ",VOXA-OPER,0012"},
    };
    for (const Case& c : cases) {
        const auto cmd = core::Document_Link(c.stock, c.programFolder, c.type, c.key);
        EXPECT_EQ(cmd.program, c.program);
        EXPECT_EQ(cmd.database, c.database);
        EXPECT_EQ(cmd.argument, c.argument);
    }
}

class Document_Links : public ::testing::Test {
protected:
    support::TempDir temp{"doclinks"};
    fs::path dir = temp.path();
    // Held by pointer so that SetUp can create it once the work folder exists, and TearDown can
    // drop it before temp is destroyed.
    std::unique_ptr<support::CurrentFolder> folder;
    std::vector<std::string> shown;

    void SetUp() override {
        fs::create_directories(dir / "apps" / "bin");
        fs::create_directories(dir / "stock");
        fs::create_directories(dir / "work");
        folder = std::make_unique<support::CurrentFolder>(dir / "work");
        core::Reset_Declare();
        core::Declare().Stock_Db_Folder = (dir / "stock").string() + "/";
        // The handler captures this test object, so TearDown has to put a fresh Host_Services in
        // place before the object goes away.
        core::Host().Message = [this](const std::string& text, const std::string&) { shown.push_back(text); };
    }
    void TearDown() override {
        folder.reset();
        core::Reset_Declare();
        core::Host() = core::Host_Services{};
    }
    // The stand-in program: writes how many arguments it got, then each on a line.
    void Stand_In(const fs::path& file, bool executable = true) {
        // The script writes to args.txt.tmp and then renames it. Arguments waits for args.txt to
        // exist, so it can't read a half-written file.
        std::ofstream(file) << "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > \"" << (dir / "args.txt").string() << ".tmp\"\nmv \""
                            << (dir / "args.txt").string() << ".tmp\" \"" << (dir / "args.txt").string() << "\"\n";
        ::chmod(file.c_str(), executable ? 0755 : 0644);
    }
    // The program runs beside the test, so its output is polled for: 500 waits of 10 ms, about 5
    // seconds. If nothing comes, the file can't be opened and the result is an empty string.
    std::string Arguments() {
        for (int i = 0; i < 500 && !fs::exists(dir / "args.txt"); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::ifstream in(dir / "args.txt");
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    std::string Program_Folder() const { return (dir / "apps" / "bin").string(); }
};

const char* const Module_Needed =
    "Cette fonction nécessite le module de gestion des liens documentaire (contacter Brundavex)";

TEST_F(Document_Links, StartsTheProgramFoundInAnyCaseWithOneArgument) {
    // Both files are named in another case than VDOLVANE.exe and DOLVANE.MDB, so on a
    // case-sensitive file system an exact lookup would miss them.
    Stand_In(dir / "apps" / "vdolvane.EXE");
    std::ofstream(dir / "stock" / "Dolvane.mdb") << "";
    // The key holds quotes, spaces and a semicolon. Passed through a shell it would be split, or
    // would run touch and leave a file x in the working folder; the count of 1 and the absent x
    // show that it arrives whole.
    core::Open_Document_Links("VOXA-OPER", "O'1; touch x \"y\"", Program_Folder());
    EXPECT_TRUE(shown.empty());
    EXPECT_EQ(Arguments(), "1\n" + (dir / "stock").string() + "/,VOXA-OPER,O'1; touch x \"y\"\n");
    EXPECT_FALSE(fs::exists(dir / "work" / "x"));
}

TEST_F(Document_Links, MissingFilesOrAProgramThatCannotStart) {
    Stand_In(dir / "apps" / "VDOLVANE.exe");
    core::Open_Document_Links("VOXA-OPER", "0012", Program_Folder());  // no DOLVANE.MDB
    std::ofstream(dir / "stock" / "DOLVANE.MDB") << "";
    fs::remove(dir / "apps" / "VDOLVANE.exe");
    core::Open_Document_Links("VOXA-OPER", "0012", Program_Folder());  // no program
    // One message for each of the two calls: the same text covers a missing database and a missing
    // program.
    EXPECT_EQ(shown, std::vector<std::string>(2, Module_Needed));
    // Without a stock product the database is looked for in the working folder.
    core::Declare().Stock_Db_Folder.clear();
    Stand_In(dir / "apps" / "VDOLVANE.exe");
    shown.clear();
    core::Open_Document_Links("VOXA-OPER", "0012", Program_Folder());
    EXPECT_EQ(shown, std::vector<std::string>{Module_Needed});
    std::ofstream(dir / "work" / "DOLVANE.MDB") << "";
    shown.clear();
    core::Open_Document_Links("VOXA-OPER", "0012", Program_Folder());
    EXPECT_TRUE(shown.empty());
    EXPECT_EQ(Arguments(), "1\n,VOXA-OPER,0012\n");
    // A program that cannot be started: its cause.
    fs::remove(dir / "args.txt");
    Stand_In(dir / "apps" / "VDOLVANE.exe", false);
    core::Open_Document_Links("VOXA-OPER", "0012", Program_Folder());
    // The list was cleared before the last successful start, so this one message belongs to the
    // failed start. The assertion also guards the reads of shown[0] below.
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_NE(shown[0].find("n'a pas pu être lancé"), std::string::npos) << shown[0];
    EXPECT_NE(shown[0].find("accès refusé"), std::string::npos) << shown[0];
}

}  // namespace

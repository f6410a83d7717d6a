// The check of the engine's components: what it decides for each component, the lines of
// DAOCHECK.LOG, and the libraries this build really loads.
#include "services/databases.h"
#include "services/declare.h"
#include "services/host.h"
#include "support/support.h"

#include <db/engine_info.h>

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <regex>

namespace fs = std::filesystem;
using namespace core;
using namespace std::string_literals;

namespace {

// The log is compared byte for byte in a one-byte code page: \xF4 is ô and \xE9 is é, where the
// messages use two-byte UTF-8. The literal is cut before "es" because a hex escape takes in the
// hex digits that follow it, and "e" is one.
const std::string kHeader = "Contr\xF4le des Version de modules pour l'acc\xE8s aux bases de donn\xE9" "es\r\n" +
                            std::string(66, '-') + "\r\n \r\n";
// Stands at the end of a log only when the check lets the program go on; an expected log without
// it is that of a stopped start.
const std::string kFooter = std::string(81, '-') + "\r\n";

// The bytes \xC3\xA9 are é in UTF-8, and a lone \r parts the lines of the message, where the log
// ends its lines with \r\n.
std::string Wrong_Version_Message(const std::string& path, const std::string& expected, const std::string& found) {
    return "Le module d'acc\xC3\xA8s aux donn\xC3\xA9" "es " + path + " n'a pas la bonne version\r Version attendue " +
           expected + "     Version rencontr\xC3\xA9" "e " + found +
           "\r Le programme ne peut continuer sous peine d'endommager gravement vos donn\xC3\xA9" "es";
}

class Components : public ::testing::Test {
protected:
    void SetUp() override {
        Reset_Declare();
        // The messages are caught in the fixture instead of being shown. The lambda keeps the
        // fixture's address, so TearDown must put a fresh Host_Services in place before the
        // fixture is destroyed.
        Host().Message = [this](const std::string& text, const std::string&) { messages.push_back(text); };
    }
    void TearDown() override {
        Host() = Host_Services{};
        Reset_Declare();
    }
    // Reads the log in binary so that its \r\n stay as written. A log that cannot be opened reads
    // as an empty text.
    std::string Log() const {
        std::ifstream in(folder / "DAOCHECK.LOG", std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }

    // Must stay declared before folder, which is initialised from it; members are built in the
    // order of their declaration.
    support::TempDir dir{"components"};
    fs::path folder = dir.path();
    std::vector<std::string> messages;
};

}  // namespace

TEST(Component, DecisionAndLogLine) {
    // An Engine_Component is filled in the order path, found version, found build, expected
    // version, expected build. The log line puts the found pair first: found 3.40 and 2, expected
    // 3.40 and 1, gives "version 3.40.2 au lieu de 3.40.1". An empty line means that the log text
    // is not compared.
    struct Case {
        Engine_Component c;
        Component_Check check;
        std::string line;
    };
    // The major.minor is compared as text too: "3.4" against "3.40" is a wrong version, although
    // the two are equal as decimal numbers.
    const Case cases[] = {
        {{"/usr/lib/libsqlite3.so.0", "3.40", "1", "3.40", "1"}, Component_Check::Same,
         "/usr/lib/libsqlite3.so.0 : version 3.40.1 au lieu de 3.40.1"},
        {{"/usr/lib/libsqlite3.so.0", "3.40", "2", "3.40", "1"}, Component_Check::Other_Build,
         "/usr/lib/libsqlite3.so.0 : version 3.40.2 au lieu de 3.40.1"},
        // The build is compared as text, whole: "1" and "1.0" differ.
        {{"libsqlite3.so", "3.40", "1.0", "3.40", "1"}, Component_Check::Other_Build,
         "libsqlite3.so : version 3.40.1.0 au lieu de 3.40.1"},
        {{"C:\\WINDOWS\\system32\\MSJET40.DLL", "4.0", "9511.0", "4.0", "8618.0"}, Component_Check::Other_Build,
         "C:\\WINDOWS\\system32\\MSJET40.DLL : version 4.0.9511.0 au lieu de 4.0.8618.0"},
        // Another major.minor ends the program, whatever the build.
        {{"/usr/lib/libsqlite3.so.0", "3.39", "1", "3.40", "1"}, Component_Check::Wrong_Version, ""},
        {{"/usr/lib/libsqlite3.so.0", "4.40", "1", "3.40", "1"}, Component_Check::Wrong_Version, ""},
        {{"/usr/lib/libsqlite3.so.0", "3.4", "0", "3.40", "0"}, Component_Check::Wrong_Version, ""},
        // No version information: skipped.
        {{"/usr/lib/missing.so", "", "", "3.40", "1"}, Component_Check::Skipped, ""},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.c.path + " " + k.c.found_version + "." + k.c.found_build);
        EXPECT_EQ(Check_Component(k.c), k.check);
        if (!k.line.empty()) {
            EXPECT_EQ(Component_Log_Line(k.c), k.line);
        }
    }
}

TEST_F(Components, LogAndOutcomeOfAList) {
    const Engine_Component same{"/lib/same.so", "3.40", "1", "3.40", "1"};
    const Engine_Component build_a{"/lib/a.so", "3.40", "2", "3.40", "1"};
    const Engine_Component build_b{"/lib/b.so", "4.0", "9511.0", "4.0", "8618.0"};
    const Engine_Component missing{"/lib/missing.so", "", "", "3.40", "1"};
    const Engine_Component wrong{"/lib/wrong.so", "3.7", "17", "3.40", "1"};
    const std::string line_a = "/lib/a.so : version 3.40.2 au lieu de 3.40.1\r\n";
    const std::string line_b = "/lib/b.so : version 4.0.9511.0 au lieu de 4.0.8618.0\r\n";
    struct Case {
        const char* name;
        std::vector<Engine_Component> list;
        bool goes_on;
        std::string log;
    };
    const Case cases[] = {
        {"no component", {}, true, kHeader + kFooter},
        {"all the same", {same, same}, true, kHeader + kFooter},
        {"builds logged in order", {build_a, same, missing, build_b}, true, kHeader + line_a + line_b + kFooter},
        {"missing alone", {missing}, true, kHeader + kFooter},
        // A wrong version first: lines 1 to 3 only.
        {"wrong first", {wrong, build_a}, false, kHeader},
        // A wrong version later: the build lines before it, no footer.
        {"wrong after builds", {build_a, missing, build_b, wrong, build_a}, false, kHeader + line_a + line_b},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        messages.clear();
        // The old log is longer than the new ones, so writing over it without cutting it would
        // leave some of the x's at the end and fail the comparison. The unnamed stream is closed
        // at the end of this statement, before the check opens the file.
        std::ofstream(folder / "DAOCHECK.LOG") << "left by the last start, longer than any new log " << std::string(400, 'x');
        EXPECT_EQ(Check_Components(k.list, folder.string()), k.goes_on);
        EXPECT_EQ(Log(), k.log);
        if (k.goes_on) {
            EXPECT_TRUE(messages.empty());
        } else {
            // Stops here when there is no message, before messages[0] is read. The build lines of
            // the list give no message of their own, and the message names 3.7 without its build
            // 17.
            ASSERT_EQ(messages.size(), 1u);
            EXPECT_EQ(messages[0], Wrong_Version_Message("/lib/wrong.so", "3.40", "3.7"));
        }
    }
}

TEST_F(Components, UnwritableLogIsAnError) {
    // A name held by a folder cannot be opened for writing, which makes the log fail whatever the
    // rights of the account running the tests.
    fs::create_directories(folder / "DAOCHECK.LOG");  // a folder in the log's place
    try {
        Check_Components({}, folder.string());
        ADD_FAILURE() << "the log was written";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()), "Impossible d'écrire " + (folder / "DAOCHECK.LOG").string());
    }
    EXPECT_TRUE(messages.empty());
}

TEST(Component, EngineVersionSplit) {
    struct Case {
        const char* text;
        const char* version;
        const char* build;
    };
    const Case cases[] = {
        {"3.40.1", "3.40", "1"}, {"3.8.10.2", "3.8", "10.2"}, {"3.40", "3.40", ""}, {"", "", ""},
    };
    for (const Case& k : cases) {
        // Both start as "x" so that an output left unwritten shows, even where the expected text
        // is empty.
        std::string version = "x", build = "x";
        db::SplitEngineVersion(k.text, version, build);
        EXPECT_EQ(version, k.version) << k.text;
        EXPECT_EQ(build, k.build) << k.text;
    }
}

TEST(Component, EngineFolders) {
    struct Case {
        std::string system;
        std::optional<std::string> dao;
        std::string want_system;
        std::string want_dao;
    };
    // The s suffix keeps the zero byte inside the text; the system folder is cut there, trimmed,
    // and given a closing separator. The DAO folder is what stands before the first "DAO350" of
    // the path, so the one in the file name plays no part. No path and an empty path both give an
    // empty folder.
    const Case cases[] = {
        {"", std::nullopt, "", ""},  // the system gives none (this machine)
        {"C:\\WINDOWS\\system32", std::nullopt, "C:\\WINDOWS\\system32\\", ""},
        {"  C:\\WINDOWS\\system32\0junk  "s, std::nullopt, "C:\\WINDOWS\\system32\\", ""},
        {"", "C:\\Program Files\\Common Files\\Microsoft Shared\\DAO350\\DAO350.DLL", "",
         "C:\\Program Files\\Common Files\\Microsoft Shared\\"},
        {"", "C:\\Shared\\dao350\\dao350.dll", "", ""},  // "DAO350" is looked for in capitals only
        {"", "", "", ""},
    };
    for (const Case& k : cases) {
        const Engine_Folders f = Engine_Folders_From(k.system, k.dao);
        EXPECT_EQ(f.system, k.want_system) << k.system;
        EXPECT_EQ(f.dao, k.want_dao) << k.dao.value_or("(none)");
    }
    const Engine_Folders here = Find_Engine_Folders();
    EXPECT_EQ(here.system, "");
    EXPECT_EQ(here.dao, "");
}

// The libraries this build loads: the storage engine, named by the file that holds it (its shared
// library, or the program itself when it is linked in), found at the version this build was
// compiled against.
TEST(Component, TheEngineLibraryOfThisBuild) {
    const std::vector<Engine_Component> components = Engine_Components(Engine_Folders{});
    ASSERT_EQ(components.size(), 1u);
    const Engine_Component& c = components[0];
    ASSERT_TRUE(fs::exists(c.path)) << c.path;
    // fs::equivalent compares the files themselves, not their names, so a path to the program
    // passes even though it is not spelled /proc/self/exe.
    EXPECT_TRUE(c.path.find("libsqlite3") != std::string::npos || fs::equivalent(c.path, "/proc/self/exe")) << c.path;
    EXPECT_TRUE(std::regex_match(c.found_version, std::regex("[0-9]+\\.[0-9]+"))) << c.found_version;
    EXPECT_TRUE(std::regex_match(c.expected_version, std::regex("[0-9]+\\.[0-9]+"))) << c.expected_version;
    EXPECT_EQ(c.found_version, c.expected_version);
    // Another build is accepted here: a shared library may be updated within the same major.minor
    // after the program was compiled.
    EXPECT_NE(Check_Component(c), Component_Check::Wrong_Version);
}

// The template files of a print and the chooser FCHXRPT.
#include "templates/templates.h"
#include "support/support.h"

#include "services/declare.h"
#include "services/host.h"
#include "ui/testing/driver.h"
#include "ui/ui.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace core {
// Lets Google Test print a readable pair such as "IMPCHTM.rpt -> *STANDARD*" when a comparison
// fails. It is found through the argument's type, so it has to stay in the namespace of
// Template_File.
void PrintTo(const Template_File& t, std::ostream* os) { *os << t.file << " -> " << t.shown; }
}  // namespace core

namespace {

namespace fs = std::filesystem;
using core::Template_File;
using ui::testing::Driver;

// Puts empty files in a temporary folder, then checks how core lists them and how one is chosen.
// Where a window is expected, the driver is told beforehand what to do in it; TearDown ends each
// test with the driver's own check.
class Templates : public ::testing::Test {
protected:
    support::TempDir temp{"templates"};
    fs::path dir = temp.path();
    ui::App app{"KORVATEL"};
    Driver d{app};
    void SetUp() override { core::Reset_Declare(); }
    void TearDown() override { d.Verify(); }
    void Files(std::initializer_list<const char*> names) {
        // Opening the stream creates the file, and the temporary closes it at the end of the
        // statement. Only names matter to these tests.
        for (const char* n : names) std::ofstream(dir / n) << "";
    }
    std::string Folder(bool closing = false) const { return dir.string() + (closing ? "/" : ""); }
};

TEST_F(Templates, ListingRule) {
    // Two names fit IMPCHTM with .rpt. The others fail on the prefix, on the extension, or on the
    // missing dot in "IMPCHTMrpt". What stands between prefix and extension is the text shown:
    // "impchtmA3.RPT" gives "A3", and nothing left gives the standard label.
    Files({"IMPCHTM.rpt", "impchtmA3.RPT", "IMPCHTM_vieux.txt", "IMPCHTMrpt", "IMPPAYE.rpt", "IMPCHTM.rpt.bak",
           "CONTRAT.doc", "contrat-court.DOT", "CONTRAT.docx"});
    fs::create_directories(dir / "IMPCHTMdossier.rpt");  // a folder is no template
    EXPECT_EQ(core::List_Templates(Folder(), "IMPCHTM", {".rpt"}, "*STANDARD*"),
              (std::vector<Template_File>{{"IMPCHTM.rpt", "*STANDARD*"}, {"impchtmA3.RPT", "A3"}}));
    EXPECT_EQ(core::List_Templates(Folder(true), "impchtm", {".rpt"}, "*STANDARD*").size(), 2u);  // any case, closing "/"
    EXPECT_EQ(core::List_Templates(Folder(), "CONTRAT", {".doc", ".dot"}, "(modèle)"),
              (std::vector<Template_File>{{"contrat-court.DOT", "-court"}, {"CONTRAT.doc", "(modèle)"}}));  // "-" before "."
    EXPECT_TRUE(core::List_Templates(Folder(), "IMPHIST", {".rpt"}, "*STANDARD*").empty());
    // A folder that does not exist gives an empty list, just like one without a match.
    EXPECT_TRUE(core::List_Templates((dir / "absent").string(), "IMPCHTM", {".rpt"}, "*STANDARD*").empty());
}

// With no file there is a message and an empty result; with a single match its name is returned
// without opening the chooser.
TEST_F(Templates, NoneOrOne) {
    d.ExpectMsgBox("Aucun modèle d'impression trouvé");
    EXPECT_EQ(core::Choose_Report_Template(Folder(), "IMPPAYE"), "");
    Files({"ImpPaye.RPT", "IMPPLAN.rpt"});
    EXPECT_EQ(core::Choose_Report_Template(Folder(), "IMPPAYE"), "ImpPaye.RPT");  // as on the disk
    EXPECT_EQ(core::Choose_Report_Template(Folder(true), "IMPPAYE"), "ImpPaye.RPT");
}

TEST_F(Templates, SeveralAreOfferedInTheChooser) {
    // Created out of order on purpose: the grid must show the standard one first, then A3, then
    // paysage.
    Files({"IMPCHTMA3.rpt", "IMPCHTM.rpt", "IMPCHTMpaysage.rpt"});
    struct Case {
        const char* what;
        std::function<void(Driver&)> act;
        std::string result;
    };
    // Row 1 is current at the start, so Down, Down, Up goes 2, 3, 2 and picks A3. A choice comes
    // back with its extension in capitals, though the files are named .rpt; leaving by Esc or
    // abandon gives empty text.
    const Case cases[] = {
        {"OK at once: the first row", [](Driver& m) { m.Click("Cmd_Ok"); }, "IMPCHTM.RPT"},
        {"arrows then OK", [](Driver& m) { m.Press(ui::key::Down).Press(ui::key::Down).Press(ui::key::Up).Click("Cmd_Ok"); },
         "IMPCHTMA3.RPT"},
        {"Enter in the list", [](Driver& m) { m.Press(ui::key::Down).Press(ui::key::Down).Press(ui::key::Return); },
         "IMPCHTMpaysage.RPT"},
        {"a double click", [](Driver& m) { m.DoubleClickCell("DBG_Liste", 1, 2); }, "IMPCHTMA3.RPT"},
        {"Esc", [](Driver& m) { m.Press(ui::key::Down).Press(ui::key::Escape); }, ""},
        {"abandon", [](Driver& m) { m.Press(ui::key::Down).Click("Cmd_Annule"); }, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Registered before the call below, which does not return until the chooser is closed.
        d.OnModal("FCHXRPT", [&](Driver& m) {
            EXPECT_EQ(m.Text("CTX_PATH"), Folder());
            EXPECT_EQ(m.Text("CTX_PREFRPT"), "IMPCHTM");
            EXPECT_EQ(m.GridRow("DBG_Liste", 1), std::vector<std::string>{"*STANDARD*"});
            EXPECT_EQ(m.GridRow("DBG_Liste", 2), std::vector<std::string>{"A3"});
            EXPECT_EQ(m.GridRow("DBG_Liste", 3), std::vector<std::string>{"paysage"});
            EXPECT_EQ(m.Text("CTX_NOMRPT"), "IMPCHTM.rpt");  // the first name listed
            EXPECT_EQ(m.FocusName(), "DBG_Liste");
            // Comes last because each action closes the window that the checks above read.
            c.act(m);
        });
        EXPECT_EQ(core::Choose_Report_Template(Folder(), "IMPCHTM"), c.result);
        d.Verify();
        EXPECT_EQ(app.FormByName("FCHXRPT", false), nullptr);  // unloaded every time
    }
}

}  // namespace

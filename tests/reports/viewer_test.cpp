// The report viewer F_RPT through the test driver, over the recording page output.
#include <gtest/gtest.h>

#include <fstream>

#include "support/support.h"
#include "reports/f_rpt.h"
#include "reports/report_request.h"
#include "ui/testing/driver.h"

namespace {

using reports::F_RPT;
using reports::Report_Request;
using ui::testing::Driver;

// Runs F_RPT on a small template and base of its own. The window takes its work from the shared
// Report_Request block, so each case fills the block first and then shows the window.
class Viewer : public ::testing::Test {
protected:
    void SetUp() override {
        using namespace support;
        auto a = db::Database::Create(dir / "a.mdb");
        a.CreateTable({"T1", {Text("CODE", 4)}, {}});
        // Enough rows for three pages, so that turning pages and counting them mean something.
        for (int i = 0; i < 150; ++i) a.Execute("INSERT INTO T1 VALUES (?)", {std::to_string(i)});
        std::ofstream(dir / "IMPV.rpt") << "[Tables]\nT1 = T1\n[Formulas]\nTitre = \"Liste\"\n"
                                           "[PageHeader]\nHeight = 300\nField 0 0 2000 300 {@Titre}\n"
                                           "[Detail]\nHeight = 250\nField 0 0 1000 250 {T1.CODE}\n";
        Request(0);
    }
    // The block outlives the test; cleared here, it cannot pass a leftover request to the next
    // one.
    void TearDown() override { Report_Request().Clear(); }
    // Starts from an empty block, so texts set by an earlier case are gone. Tables are numbered
    // from 1. Mode 0 previews, 1 prints directly and 2 goes through the dialogs.
    void Request(int mode) {
        Report_Request().Clear();
        Report_Request().Report_File = (dir / "IMPV.RPT").string();  // found whatever its letter case
        Report_Request().Report_Db_Paths[1] = (dir / "a.mdb").string();
        Report_Request().Report_Print_Mode = static_cast<std::int16_t>(mode);
    }
    // Modal: it returns only once the window has closed, so expected boxes and handlers must be
    // set up before the call.
    void Show() { app.Dispatch([&] { app.Get<F_RPT>().Show(ui::vbModal); }); }
    support::TempDir dir;
    ui::App app;
    Driver d{app};
};

TEST_F(Viewer, PreviewShowsTheReportUntilClosedThenEmptiesTheRequest) {
    d.ExpectMsgBox("Confirmation", ui::vbYes);
    d.OnModal("F_RPT", [](Driver& m) {
        EXPECT_EQ(m.PageLabel("Report_View"), "1 / 3");
        EXPECT_EQ(m.PageLines("Report_View").at(0), "Liste");
        m.TurnPage("Report_View", "last");
        EXPECT_EQ(m.PageLabel("Report_View"), "3 / 3");
        // Without this the modal show would never return.
        m.Window("F_RPT").Unload();
    });
    Show();
    d.Verify();
    EXPECT_TRUE(Report_Request().Report_File.empty());
    EXPECT_TRUE(Report_Request().Report_Db_Paths[1].empty());
    EXPECT_EQ(Report_Request().Report_Print_Mode, 0);  // left as it was
    // A preview alone sends nothing to the page output.
    EXPECT_TRUE(app.RecordedPages().documents.empty());
}

TEST_F(Viewer, PrintModesAndTheirFailures) {
    auto& rec = app.RecordedPages();
    // 1: the default printer, no dialog besides the confirmation.
    Request(1);
    d.ExpectMsgBox("Confirmation", ui::vbYes);
    Show();
    ASSERT_EQ(rec.Printed().size(), 1u);
    EXPECT_EQ(rec.Printed()[0]->pages.size(), 3u);
    EXPECT_EQ(rec.dialogsShown, 0);
    // The request is emptied after a print too, which is why each case below fills it again.
    EXPECT_TRUE(Report_Request().Report_File.empty());
    // 2: the set-up and print dialogs; cancelled, nothing printed.
    Request(2);
    rec.cancelDialogs = true;
    d.ExpectMsgBox("Confirmation", ui::vbYes);
    Show();
    // Cancelling the set-up dialog does not skip the print dialog: both are counted.
    EXPECT_EQ(rec.dialogsShown, 2);
    EXPECT_EQ(rec.Printed().size(), 1u);
    rec.cancelDialogs = false;
    // No printer: its description, then the window closes.
    Request(1);
    rec.noPrinter = true;
    d.ExpectMsgBox("Confirmation", ui::vbYes);
    d.ExpectMsgBox("Aucune imprimante n'est installée.", ui::vbOK);
    Show();
    rec.noPrinter = false;
    // No to the confirmation: nothing.
    Request(1);
    d.ExpectMsgBox("Confirmation", ui::vbNo);
    Show();
    // An empty template name: no confirmation, nothing.
    Request(1);
    // No box is expected here, so a confirmation would be a failure of the test.
    Report_Request().Report_File.clear();
    Show();
    // Still the single job of mode 1: the cancelled dialogs, the missing printer, the No and the
    // empty name added none.
    EXPECT_EQ(rec.Printed().size(), 1u);
    // Another mode: no output, the window stays until closed.
    Request(5);
    d.ExpectMsgBox("Confirmation", ui::vbYes);
    d.OnModal("F_RPT", [](Driver& m) {
        EXPECT_EQ(m.PageLabel("Report_View"), "0 / 0");
        m.Window("F_RPT").Unload();
    });
    Show();
    d.Verify();
    EXPECT_EQ(rec.Printed().size(), 1u);
}

TEST_F(Viewer, RefusalsShowTheirDescriptionAndEmptyTheRequest) {
    Request(0);
    // The operator at the end lacks its right side, so the formula cannot be read. Position 1 is
    // the template's first formula, and the message gives its name, {@Titre}.
    Report_Request().Report_Formula_Texts[1] = "\"Liste\" &";
    d.ExpectMsgBox("Confirmation", ui::vbYes);
    d.ExpectMsgBox("Formule {@Titre}", ui::vbOK);
    Show();
    Request(0);
    Report_Request().Report_File = (dir / "NONE.rpt").string();
    d.ExpectMsgBox("Confirmation", ui::vbYes);
    d.ExpectMsgBox("introuvable", ui::vbOK);
    Show();
    d.Verify();
    // A refused report empties the request just as a finished one does.
    EXPECT_TRUE(Report_Request().Report_File.empty());
    EXPECT_TRUE(app.RecordedPages().documents.empty());
}

}  // namespace

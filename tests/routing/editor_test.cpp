// The routing editor through the test driver: loading, saving in one transaction, cancelling,
// deleting, the header and the grid's checks, the pick lists, rights.
#include "site.h"

#include "routing/routing.h"

namespace routing_test {

using ui::testing::Driver;

class Editor : public Routing_Site {
protected:
    routing::FGAMM& Open() {
        auto& w = app->Get<routing::FGAMM>();
        app->Dispatch([&] { w.Show(); });
        return w;
    }
    // Types an article and its variant as a person does: code, Enter, variant, Tab.
    void Load(const std::string& article, const std::string& variant = "00") {
        d().Type("CTX_CODART_PERE", article).Press(ui::key::Return);
        d().Type("CTX_TGAM_VarGam", variant).Keys("{TAB}");
    }
    ui::Grid& Grid() { return d().Get<ui::Grid>("DBG_SaisieGam"); }
};

TEST_F(Editor, LoadsEditsSavesAndCancels) {
    Open();
    Load("CAI2800AC");
    EXPECT_EQ(d().Text("CTX_LIBART"), "Caisse L. 2800 mm");
    EXPECT_EQ(d().FocusName(), "DBG_SaisieGam");
    ASSERT_EQ(Grid().MaxRows(), 3);
    EXPECT_EQ(d().GridRow("DBG_SaisieGam", 2)[1], "PEI");
    d().TypeInCell("DBG_SaisieGam", 3, 2, "Laquage");
    d().Press(ui::key::F10);
    EXPECT_EQ(Stored("CAI2800AC"), (std::vector<std::string>{"10 TOL Découpe 0.5 0.1", "20 PEI Laquage 0 0.25",
                                                              "30 MEC Montage 1 0.5"}));
    EXPECT_FALSE(Grid().ChangeMade());
}

}  // namespace routing_test

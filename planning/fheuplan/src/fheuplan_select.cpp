// FHEUPLAN: the selection frame "Critères de sélection" and the tests the job views make of each
// job (Calc_Select_Aff) and order (Calc_Sel_OF). Criteria are compared in code, never spliced
// into a statement; the number whose planned days are looked up is bound.
#include "planning/fheuplan.h"

#include "plan_internal.h"
#include "services/declare.h"
#include "services/runtime.h"
#include "services/trad.h"
#include "ui/ui.h"

namespace planning {

namespace {

// Returns nullopt for a field the recordset does not have as well as for a Null one, so a table
// lacking the column raises no error here. An empty but present text still comes back as a value.
std::optional<std::string> Field_If(db::Recordset& rs, std::string_view field) {
    const int i = rs.FieldIndex(field);
    if (i < 0) return std::nullopt;
    const db::Value& v = rs.Get(i);
    if (v.IsNull()) return std::nullopt;
    return v.AsText();
}

}  // namespace

// Raises the frame above the grid before showing it, then puts the cursor in the first box of
// whichever criteria panel is visible. With neither panel open the focus goes to the jobs check
// box.
void FHEUPLAN::Cmd_Select_Click() {
    Frm_Select.ZOrder(0);
    Frm_Select.SetVisible(true);
    if (Pic_Sel_AFF.Visible()) CTX_SEL_CODCLI.SetFocus();
    else if (Pic_Sel_OF.Visible()) CTX_Sel_Codart.SetFocus();
    else CHK_Sel_Aff.SetFocus();
}

void FHEUPLAN::Cmd_FermerSelect_Click() {
    Frm_Select.ZOrder(1);
    Frm_Select.SetVisible(false);
    DBG_PLANGRAPH.SetFocus();
}

// The frame is closed first, so the focus is already back on the planning grid when Affich_Graph
// redraws it.
void FHEUPLAN::Cmd_Sel_OK_Click() {
    Cmd_FermerSelect_Click();
    Affich_Graph(-1);
}

// Rewrites a readable date in the one format dd/mm/yyyy. An unreadable one is cleared and the
// focus is pulled back to the box. Blank text is accepted, since Read_Criteria takes it as no
// bound.
void FHEUPLAN::Selection_Date_LostFocus(ui::TextBox& box) {
    const std::string text = Trimmed(box.Text());
    if (text.empty()) return;
    if (const std::optional<db::Date> d = core::Text_To_Date(text)) {
        box.SetText(core::Format(*d, "dd/mm/yyyy"));
        return;
    }
    app().MsgBox(core::TRAD("Date incorrecte."));
    box.SetText("");
    box.SetFocus();
}

Criteria FHEUPLAN::Read_Criteria() {
    Criteria c;
    c.jobs = CHK_Sel_Aff.Value() == 1;
    c.client = CTX_SEL_CODCLI.Text();
    c.counter_mark = CTX_SEL_CM.Text();
    c.user1 = CTX_Sel_AffUser1.Text();
    c.user2 = CTX_Sel_AffUser2.Text();
    c.new_only = CHK_Sel_Neuf.Value() == 1;
    c.repair_only = CHK_Sel_Repar.Value() == 1;
    c.orders = CHK_Sel_OF.Value() == 1;
    c.article = CTX_Sel_Codart.Text();
    c.standard_job = CTX_Sel_Imput.Text();
    c.order_client = CTX_Sel_CLIOF.Text();
    // Blank and unreadable text both give nullopt, which leaves that bound open. The time of day
    // is dropped so that the bounds are whole days.
    auto date = [](ui::TextBox& box) -> std::optional<db::Date> {
        const std::string t = Trimmed(box.Text());
        if (t.empty()) return std::nullopt;
        std::optional<db::Date> d = core::Text_To_Date(t);
        if (d) return d->DayOnly();
        return d;
    };
    c.min_start = date(CTX_Sel_MinDatdeb);
    c.max_start = date(CTX_Sel_MaxDatdeb);
    c.min_end = date(CTX_Sel_MinDatfin);
    c.max_end = date(CTX_Sel_MaxDatfin);
    return c;
}

// The aggregate query yields a row even when nothing matches, with Min and Max both Null, so the
// Null tests are what detect a number without planned days. Closed rows count too, as the
// statement does not filter on THEU_Cloture.
std::optional<Planned_Span> FHEUPLAN::Planned_Span_Of(const std::string& number) {
    db::Recordset rs = core::Declare().Main_Db.OpenRecordset(
        "SELECT Min(THEU_Date) AS DEB, Max(THEU_Date) AS FIN FROM THEU WHERE THEU_NumAff = ? AND THEU_NbrHPlan <> 0",
        db::RecordsetType::Snapshot, {db::Value(number)}, {.readOnly = true});
    if (rs.EOF() || rs.Get("DEB").IsNull() || rs.Get("FIN").IsNull()) return std::nullopt;
    return Planned_Span{rs.Get("DEB").AsDate(), rs.Get("FIN").AsDate()};
}

// The tests run once per job or order, so one lasting failure would otherwise open a message box
// for each of them. The flag lets the first through and mutes the rest while it stays set.
void FHEUPLAN::Selection_Error(const std::string& label, const std::exception& e) {
    if (selection_error_shown_) return;
    selection_error_shown_ = true;
    const auto* d = dynamic_cast<const db::Error*>(&e);
    app().MsgBox(label + (d ? d->Description() : std::string(e.what())));
}

bool FHEUPLAN::Calc_Select_Aff(const Criteria& c) {
    if (!c.jobs) return false;
    try {
        Job_Fields f;
        // Only the fields whose criterion is filled in are read; the others stay unset in
        // Job_Fields.
        if (!c.client.empty()) f.client = Field_If(Jobs_Table, "TAFF_CODCLI");
        if (!c.counter_mark.empty()) f.counter_mark = Field_If(Jobs_Table, "TAFF_CM");
        if (!c.user1.empty()) f.user1 = Field_If(Jobs_Table, "TAFF_USER1");
        if (!c.user2.empty()) f.user2 = Field_If(Jobs_Table, "TAFF_USER2");
        if (c.new_only) f.new_work = Field_If(Jobs_Table, "TAFF_LieuN");
        if (c.repair_only) f.repair_work = Field_If(Jobs_Table, "TAFF_LieuR");
        if (!Job_Passes(c, f)) return false;
        // The planned span costs a query per job, so it is looked up last, and only when a date
        // bound is set and the other criteria have passed.
        if (!c.Any_Window()) return true;
        return Window_Passes(c, Planned_Span_Of(Text_Of(Jobs_Table.Get("TAFF_NumAff"))));
    } catch (const std::exception& e) {
        Selection_Error("Proc. Calc_Select_Aff : ", e);
        // A job that could not be tested is kept in the view rather than silently dropped.
        return true;
    }
}

bool FHEUPLAN::Calc_Sel_OF(const Criteria& c) {
    if (!c.orders) return false;
    // Holds what is known about the standard job criterion in case a later step throws. The catch
    // block returns it, so an order already seen to have another standard job stays out, while any
    // other is kept.
    bool standard_job_ok = true;
    try {
        core::Declare_State& s = core::Declare();
        Order_Fields f;
        if (!c.article.empty()) f.article = Field_If(Orders_Table, "TOFA_CodArt");
        // The client criterion needs this field as well, because the order's client is found
        // through its standard job.
        if (!c.standard_job.empty() || !c.order_client.empty())
            f.standard_job = Field_If(Orders_Table, "TOFA_IMPUT");
        if (!c.standard_job.empty() && f.standard_job && *f.standard_job != c.standard_job) standard_job_ok = false;
        if (!c.order_client.empty() && !s.Commercial_Db_Folder.empty() && s.Commercial_Db.IsOpen()) {
            // The table is opened at the first order that needs it and kept open in the member, so
            // later orders cost one Seek each.
            if (!Standard_Jobs_Table.IsOpen()) {
                Standard_Jobs_Table = s.Commercial_Db.OpenRecordset("TAFS", db::RecordsetType::Table, {}, {.readOnly = true});
                Standard_Jobs_Table.SetIndex("PrimaryKey");
            }
            // An order without a standard job seeks a Null key. When no row is found, f.client
            // stays unset and Order_Passes decides with that.
            Standard_Jobs_Table.Seek("=", {f.standard_job ? db::Value(*f.standard_job) : db::Value()});
            s.Commercial_Db.ReleaseLocks();
            if (!Standard_Jobs_Table.NoMatch()) f.client = Field_If(Standard_Jobs_Table, "TAFS_CODCLI");
        }
        if (!Order_Passes(c, f)) return false;
        if (!c.Any_Window()) return true;
        return Window_Passes(c, Planned_Span_Of(Text_Of(Orders_Table.Get("TOFA_NumOF"))));
    } catch (const std::exception& e) {
        Selection_Error("Proc Calc_Sel_OF : ", e);
        return standard_job_ok;
    }
}

}  // namespace planning

// FSAI: the entry of operations (start by operator, number and section; end by the operator code
// again), the lists of operators and sections, the list of operations in progress and its close-all.
#include "terminal/fsai.h"

#include "record/booking_number.h"
#include "record/operation_close.h"
#include "record/sibling_tables.h"
#include "schema/schema.h"
#include "services/declare.h"
#include "services/helpers.h"
#include "services/runtime.h"
#include "services/trad.h"
#include "terminal/operations.h"
#include "terminal/terminal_state.h"

#include <vector>

namespace terminal {

namespace {

// Null reads as an empty text, so that names and labels can be joined without a test.
std::string Text_Of(const db::Value& v) { return v.IsNull() ? std::string() : v.AsText(); }

}  // namespace

// The Form base is built from Design() before the members, so the controls can be looked up by
// name here. The handlers capture this and work on the window's own state.
FSAI::FSAI(ui::App& app)
    : Form(app, Design()),
      DBG_SAI(Ctl<ui::Grid>("DBG_SAI")),
      DBD_SAI(Ctl<ui::DataSource>("DBD_SAI")),
      DBD_OPE(Ctl<ui::DataSource>("DBD_OPE")),
      DBD_SEC(Ctl<ui::DataSource>("DBD_SEC")),
      CTX_CODOPE(Ctl<ui::TextBox>("CTX_CODOPE")),
      CTX_OPE(Ctl<ui::TextBox>("CTX_OPE")),
      CTX_AFFOF(Ctl<ui::TextBox>("CTX_AFFOF")),
      CTX_CLIENT(Ctl<ui::TextBox>("CTX_CLIENT")),
      CTX_CODSEC(Ctl<ui::TextBox>("CTX_CODSEC")),
      CTX_SEC(Ctl<ui::TextBox>("CTX_SEC")),
      CTX_TotHeu(Ctl<ui::TextBox>("CTX_TotHeu")),
      CTL_TotHeu(Ctl<ui::Label>("CTL_TotHeu")),
      CMD_ListeOPE(Ctl<ui::CommandButton>("CMD_ListeOPE")),
      CMD_ListeSEC(Ctl<ui::CommandButton>("CMD_ListeSEC")),
      FRM1_OPE(Ctl<ui::Frame>("FRM1_OPE")),
      FRM1_SEC(Ctl<ui::Frame>("FRM1_SEC")),
      DBG_OPE(Ctl<ui::Grid>("DBG_OPE")),
      DBG_SEC(Ctl<ui::Grid>("DBG_SEC")),
      Cmd_Fermer_OPE(Ctl<ui::PressButton>("Cmd_Fermer_OPE")),
      Cmd_Fermer_SEC(Ctl<ui::PressButton>("Cmd_Fermer_SEC")),
      CMD_REFRESH(Ctl<ui::PressButton>("CMD_REFRESH")),
      Cmd_Cloturer(Ctl<ui::PressButton>("Cmd_Cloturer")),
      Cmd_Close(Ctl<ui::PressButton>("Cmd_Close")) {
    CTX_CODOPE.KeyDown = [this](int& k, int s) { CTX_CODOPE_KeyDown(k, s); };
    CTX_CODOPE.GotFocus = [this] { CTX_CODOPE_GotFocus(); };
    CTX_CODOPE.LostFocus = [this] { CTX_CODOPE_LostFocus(); };
    CTX_AFFOF.Change = [this] { CTX_AFFOF_Change(); };
    // Back_To_Entry returns to the box remembered here. The operator box records itself in
    // CTX_CODOPE_GotFocus.
    CTX_AFFOF.GotFocus = [this] { entry_box_ = &CTX_AFFOF; };
    CTX_AFFOF.KeyDown = [this](int& k, int s) { CTX_AFFOF_KeyDown(k, s); };
    CTX_AFFOF.LostFocus = [this] { CTX_AFFOF_LostFocus(); };
    CTX_CODSEC.KeyDown = [this](int& k, int s) { CTX_CODSEC_KeyDown(k, s); };
    CTX_CODSEC.GotFocus = [this] { entry_box_ = &CTX_CODSEC; };
    CTX_CODSEC.LostFocus = [this] { CTX_CODSEC_LostFocus(); };
    CMD_ListeOPE.Click = [this] { CMD_ListeOPE_Click(); };
    CMD_ListeSEC.Click = [this] { CMD_ListeSEC_Click(); };
    DBG_OPE.DblClick = [this](int, int) { DBG_OPE_Pick(); };
    DBG_OPE.KeyDown = [this](int& k, int) {
        // The key code is passed by reference: zero replaces it once the key has been dealt with
        // here.
        if (k == ui::key::Return) {
            k = 0;
            DBG_OPE_Pick();
        } else if (k == ui::key::Escape) {
            k = 0;
            CTX_CODOPE.SetFocus();
            FRM1_OPE.SetVisible(false);
        }
    };
    DBG_SEC.DblClick = [this](int, int) { DBG_SEC_Pick(); };
    DBG_SEC.KeyDown = [this](int& k, int) {
        if (k == ui::key::Return) {
            k = 0;
            DBG_SEC_Pick();
        } else if (k == ui::key::Escape) {
            k = 0;
            // The focus leaves the grid before its frame is hidden. The section box's GotFocus
            // hides no list, so the frame must be hidden explicitly.
            CTX_CODSEC.SetFocus();
            FRM1_SEC.SetVisible(false);
        }
    };
    DBG_SAI.DataFill = [this](int c, int r, int t, bool g, bool& cancel) { DBG_SAI_DataFill(c, r, t, g, cancel); };
    // The bar's buttons and the lists' close buttons never keep the focus: the next operator's
    // code goes to the entry, and Enter cannot press them again.
    Cmd_Fermer_OPE.Click = [this] {
        FRM1_OPE.SetVisible(false);
        Back_To_Entry();
    };
    Cmd_Fermer_SEC.Click = [this] {
        FRM1_SEC.SetVisible(false);
        Back_To_Entry();
    };
    CMD_REFRESH.Click = [this] {
        Refresh_List();
        Back_To_Entry();
    };
    Cmd_Cloturer.Click = [this] { Cmd_Cloturer_Press(); };
    Cmd_Close.Click = [this] { Unload(); };
}

// An entry under way is dropped whenever the window is activated.
void FSAI::Form_Activate() { Clear_Entry(); }

// ---- The entry ---------------------------------------------------------------------------------

void FSAI::Clear_Entry() {
    CTX_CODOPE.SetText("");
    CTX_OPE.SetText("");
    CTX_AFFOF.SetText("");
    CTX_CLIENT.SetText("");
    CTX_CODSEC.SetText("");
    CTX_SEC.SetText("");
    // Lowered after CTX_AFFOF is emptied, because a change of that box raises the flag, and before
    // SetFocus, because CTX_AFFOF_LostFocus pulls the focus back while the flag is up.
    number_pending_ = false;
    validated_number_.clear();
    CTX_CODOPE.SetFocus();
    CTX_TotHeu.SetVisible(false);
    CTL_TotHeu.SetVisible(false);
}

void FSAI::Back_To_Entry() {
    // An unloaded window has no box left to give the focus to.
    if (IsUnloaded()) return;
    if (number_pending_) CTX_AFFOF.SetFocus();
    else if (entry_box_) entry_box_->SetFocus();
    else CTX_CODOPE.SetFocus();
}

std::string FSAI::Get_Day_Hours() {
    core::Declare_State& s = core::Declare();
    try {
        // The operator is read from the box, so callers must put the code there first.
        return core::Format(Day_Hours(s.Main_Db, Terminal().Terminal_Hours, CTX_CODOPE.Text(), core::Today()), "0.00");
    } catch (const db::Error& e) {
        app().MsgBox("Procédure Get_Day_Hours   Erreur : " + std::to_string(e.Number()) + "   " + e.Description());
        // After the message, a zero total lets the entry go on: the hours are shown for
        // information and do not decide whether an operation may start.
        return core::Format(0.0, "0.00");
    }
}

// The pseudo-operator "****" is refused like an unknown code: hours done are nobody's there.
bool FSAI::Operator_Known(const std::string& code, std::string* name) {
    if (code == schema::kUnassignedOperator) return false;
    db::Recordset& ops = Terminal().Terminal_Operators;
    // The seek leaves the table on the operator's row, from which the name is read below. The name
    // is filled in only when the code is found.
    ops.Seek("=", {db::Value(code)});
    core::Declare().Main_Db.ReleaseLocks();
    if (ops.NoMatch()) return false;
    if (name) *name = Text_Of(ops.Get("TOPE_NomOpe")) + " " + Text_Of(ops.Get("TOPE_Prenom"));
    return true;
}

// The section "*" belongs to payroll events: typed for a job or an order it is unknown.
bool FSAI::Section_Known(const std::string& code, std::string* label) {
    // An empty code is refused too, without a lookup. As "*" always fails here, events must not
    // pass through this check; their section is set by CTX_AFFOF_KeyDown.
    if (code.empty() || code == schema::kEventSection) return false;
    db::Recordset& sections = Terminal().Terminal_Sections;
    sections.Seek("=", {db::Value(code)});
    core::Declare().Main_Db.ReleaseLocks();
    if (sections.NoMatch()) return false;
    if (label) *label = Text_Of(sections.Get("TSEC_LibSec"));
    return true;
}

// Enter decides between start and end: an operator with no open operation goes on to the number
// box, one who has an operation is asked to end it. Escape abandons the entry.
void FSAI::CTX_CODOPE_KeyDown(int& KeyCode, int) {
    if (KeyCode == ui::key::Escape) {
        KeyCode = 0;
        Clear_Entry();
        return;
    }
    if (KeyCode != ui::key::Return) return;
    KeyCode = 0;
    const std::string code = record::Normal_Code(CTX_CODOPE.Text());
    if (code.empty()) return;
    std::optional<Operation_Row> open;
    std::string name;
    try {
        if (!Operator_Known(code, &name)) {
            // The frame must be visible before its grid takes the focus. The box is emptied, and a
            // pick from the list fills it again.
            FRM1_OPE.ZOrder(0);
            FRM1_OPE.SetVisible(true);
            DBG_OPE.SetFocus();
            CTX_CODOPE.SetText("");
            return;
        }
        CTX_OPE.SetText(name);
        // Decided from the table as it is now, not from the list as of its last refresh.
        open = Open_Operation_Of(core::Declare().Main_Db, code);
    } catch (const db::Error& e) {
        app().MsgBox("Procédure CTX_CODOPE_KeyDown   Erreur : " + std::to_string(e.Number()) + "   " + e.Description());
        return;
    }
    if (!open) {
        CTX_CLIENT.SetText("");
        CTX_SEC.SetText("");
        // The normalized code goes back into the box before the next line, because Get_Day_Hours
        // reads the operator from there.
        CTX_CODOPE.SetText(code);
        CTX_TotHeu.SetText(Get_Day_Hours());
        CTX_TotHeu.SetVisible(true);
        CTL_TotHeu.SetVisible(true);
        CTX_AFFOF.SetFocus();
        // Nothing has been typed in the number box yet, so it must not hold the focus.
        number_pending_ = false;
        return;
    }
    // The open operation's number and section are shown so that the operator can see what is about
    // to end.
    CTX_AFFOF.SetText(open->number);
    CTX_CODSEC.SetText(open->section);
    CTX_CODOPE.SetText(code);
    // The entry is kept only when the database refused the close. Cancel leaves keep false; a
    // booked close returns true; an operation already gone returns false but with refused_close_
    // down. All three empty the entry.
    bool keep = false;
    if (app().MsgBox(core::TRAD("Confirmez la fin de l'opération"), ui::vbOKCancel) == ui::vbOK)
        keep = !Close_Operation(open->key) && refused_close_;
    if (!keep) Clear_Entry();
}

void FSAI::CTX_CODOPE_GotFocus() {
    entry_box_ = &CTX_CODOPE;
    // Coming back to the operator box closes both lists, whichever way the focus returned.
    FRM1_OPE.SetVisible(false);
    FRM1_SEC.SetVisible(false);
}

void FSAI::CTX_CODOPE_LostFocus() {
    const std::string text = CTX_CODOPE.Text();
    const std::string upper = core::Upper_Text(text);
    if (upper != text) CTX_CODOPE.SetText(upper);
    // Leaving the box checks the code as Enter does, but starts nothing. The typed code stays in
    // the box while the list is open, whereas Enter empties it.
    const std::string code = record::Normal_Code(text);
    if (code.empty()) return;
    try {
        if (Operator_Known(code)) return;
    } catch (const db::Error&) {
        // No message here: Enter repeats the same lookup and reports its failure.
        return;
    }
    FRM1_OPE.ZOrder(0);
    FRM1_OPE.SetVisible(true);
    DBG_OPE.SetFocus();
}

// Raised by any change of the text, including those made by code. A method that writes an accepted
// number must therefore lower the flag after SetText, not before.
void FSAI::CTX_AFFOF_Change() { number_pending_ = true; }

void FSAI::Refuse_Number(const std::string& message) {
    app().MsgBox(core::TRAD(message));
    // Emptying the box counts as a change, so the number is pending again and the focus is held
    // there. Enter on the empty box lowers the flag and frees the focus.
    CTX_AFFOF.SetText("");
    CTX_AFFOF.SetFocus();
}

// Common end for jobs and orders. The flag goes down after the text is written and before the
// focus moves, otherwise CTX_AFFOF_LostFocus would bring the focus back. The number kept in
// validated_number_ is what Start_Operation later hands over for comparison with the box.
void FSAI::Accept_Number(const std::string& text, const std::string& client) {
    if (CTX_AFFOF.Text() != text) CTX_AFFOF.SetText(text);
    number_pending_ = false;
    validated_number_ = text;
    CTX_CLIENT.SetText(client);
    CTX_CODSEC.SetFocus();
}

void FSAI::CTX_AFFOF_KeyDown(int& KeyCode, int) {
    if (KeyCode == ui::key::Escape) {
        KeyCode = 0;
        Clear_Entry();
        return;
    }
    if (KeyCode != ui::key::Return) return;
    KeyCode = 0;
    number_pending_ = false;
    // The earlier acceptance is forgotten before the new check, so a refusal or a database error
    // leaves no accepted number behind.
    validated_number_.clear();
    CTX_CLIENT.SetText("");
    if (CTX_AFFOF.Text().empty()) return;
    const record::Typed_Number t = record::Classify_Typed_Number(CTX_AFFOF.Text());
    Terminal_Vars& tv = Terminal();
    core::Declare_State& s = core::Declare();
    try {
        switch (t.kind) {
            case record::Typed_Kind::Empty:
                return;
            case record::Typed_Kind::Event: {
                tv.Terminal_Events.Seek("=", {db::Value(t.lookup)});
                s.Main_Db.ReleaseLocks();
                if (tv.Terminal_Events.NoMatch()) return Refuse_Number("Evènement inconnu");
                // The box takes the stored form, which may differ from what was typed, and the
                // same text is remembered as accepted so that the two agree when the row is
                // written.
                CTX_AFFOF.SetText(t.stored);
                number_pending_ = false;
                validated_number_ = t.stored;
                // An event needs no section from the operator: "*" is filled in and the
                // confirmation follows at once, skipping the section box and its check.
                CTX_CODSEC.SetText(std::string(schema::kEventSection));
                return Confirm_Start();
            }
            case record::Typed_Kind::Not_A_Job:
                return Refuse_Number("Saisir un n° d'affaire");
            case record::Typed_Kind::Job:
            case record::Typed_Kind::Job_Vehicle: {
                // The job table may be closed, as there is none without a commercial database.
                // Events and orders can still be entered then.
                if (!tv.Job_Table.IsOpen()) return Refuse_Number("Aucune affaire enregistrée");
                auto job = record::Find_Job(tv.Terminal_Commercial_Db, tv.Job_Table, t.lookup);
                if (!job) return Refuse_Number("Affaire inconnue");
                // A number naming a vehicle needs a job with several: a count of 1 is refused, 2
                // passes.
                if (t.kind == record::Typed_Kind::Job_Vehicle && job->vehicles <= 1)
                    return Refuse_Number("Cette affaire n'est pas multi-véhicules");
                // When the table of states is not open, no job is held back by its state.
                if (tv.Terminal_Job_States.IsOpen() &&
                    record::State_Blocked(tv.Terminal_Commercial_Db, tv.Terminal_Job_States, job->state)) {
                    app().MsgBox(core::TRAD("Pointage des temps non autorisé sur cette affaire"));
                    // The number stays in the box, unlike after Refuse_Number. The flag was
                    // lowered on entry, so it must be raised again to hold the focus until the
                    // number is changed or the entry abandoned.
                    number_pending_ = true;
                    CTX_AFFOF.SetFocus();
                    return;
                }
                return Accept_Number(t.text, job->client);
            }
            case record::Typed_Kind::Order: {
                auto order = record::Find_Order(s.Main_Db, tv.Terminal_Orders, t.lookup);
                if (!order) return Refuse_Number("OF inconnu");
                // For an order, the client box shows its standard job.
                return Accept_Number(t.text, order->standard_job);
            }
            case record::Typed_Kind::Wrong_Length:
                app().MsgBox(core::TRAD("Saisie incorrecte"));
                // Not accepted: the number stays, and so does the focus, until it is corrected.
                number_pending_ = true;
                CTX_AFFOF.SetFocus();
                return;
        }
    } catch (const db::Error& e) {
        // The number stays typed but not accepted: validated_number_ is still empty, so a start
        // attempted with it is turned down as a wrong number.
        app().MsgBox("Procédure CTX_AFFOF_KeyDown   Erreur : " + std::to_string(e.Number()) + "   " + e.Description());
    }
}

void FSAI::CTX_AFFOF_LostFocus() {
    // A number not yet checked with Enter keeps the focus, so clicking another box does not get
    // round the check.
    if (number_pending_) {
        CTX_AFFOF.SetFocus();
        return;
    }
    const std::string upper = core::Upper_Text(CTX_AFFOF.Text());
    if (upper != CTX_AFFOF.Text()) {
        CTX_AFFOF.SetText(upper);
        // Putting the text in capitals is no new number, so the flag raised by SetText is lowered
        // again.
        number_pending_ = false;
    }
}

void FSAI::CTX_CODSEC_KeyDown(int& KeyCode, int) {
    if (KeyCode == ui::key::Escape) {
        KeyCode = 0;
        Clear_Entry();
        return;
    }
    if (KeyCode != ui::key::Return) return;
    KeyCode = 0;
    // Enter on an empty section goes back to the number box.
    if (CTX_CODSEC.Text().empty()) {
        CTX_AFFOF.SetFocus();
        return;
    }
    // Only three characters count: "1234" is looked up as "123". The shortened code is written
    // back below, so the row and the check on leaving the box use the same value.
    const std::string code = core::Left_Chars(record::Normal_Code(CTX_CODSEC.Text()), 3);
    std::string label;
    try {
        if (!Section_Known(code, &label)) return Section_Unknown();
    } catch (const db::Error& e) {
        app().MsgBox("Procédure CTX_CODSEC_KeyDown   Erreur : " + std::to_string(e.Number()) + "   " + e.Description());
        return;
    }
    CTX_SEC.SetText(label);
    CTX_CODSEC.SetText(code);
    Confirm_Start();
}

// Enter on an unknown section: its list opens beside the emptied box, which keeps the focus.
void FSAI::Section_Unknown() {
    // Serves both Enter in the section box and a start refused for its section. Operator and
    // number stay as they are, so only the section has to be typed again.
    CTX_SEC.SetText("");
    FRM1_SEC.ZOrder(0);
    FRM1_SEC.SetVisible(true);
    CTX_CODSEC.SetText("");
    CTX_SEC.SetText("");
    CTX_CODSEC.SetFocus();
}

void FSAI::Confirm_Start() {
    // True from the start, so that Cancel empties the entry as a written row does. Start_Operation
    // returns false when something must be corrected, and the boxes then keep what it left in
    // them.
    bool over = true;
    if (app().MsgBox(core::TRAD("Confirmez le début d'opération"), ui::vbOKCancel) == ui::vbOK) over = Start_Operation();
    if (over) Clear_Entry();
}

void FSAI::CTX_CODSEC_LostFocus() {
    const std::string upper = core::Upper_Text(CTX_CODSEC.Text());
    if (upper != CTX_CODSEC.Text()) CTX_CODSEC.SetText(upper);
    // This check runs on the whole code, not on its first three characters. An empty box may be
    // left without a message.
    const std::string code = record::Normal_Code(upper);
    if (code.empty()) return;
    try {
        if (Section_Known(code)) return;
    } catch (const db::Error&) {
        // A failed lookup is passed over here; the section is checked again with Enter and when
        // the row is written.
        return;
    }
    CTX_SEC.SetText("");
    app().MsgBox(core::TRAD("Section main d'oeuvre inconnue !!!"));
    CTX_CODSEC.SetText("");
    CTX_SEC.SetText("");
    CTX_CODSEC.SetFocus();
}

// ---- Start and end -------------------------------------------------------------------------------

bool FSAI::Start_Operation() {
    // The order must follow the members of Operation_Entry. All four are strings, so two values
    // swapped would still compile.
    Operation_Entry entry{CTX_CODOPE.Text(), CTX_AFFOF.Text(), validated_number_, CTX_CODSEC.Text()};
    const Start_Result r = Add_Operation(core::Declare().Main_Db, entry, core::Now());
    switch (r.status) {
        case Start_Result::Status::Started:
            Refresh_List();
            return true;
        // The list opens for another choice, and the number and section already entered are kept.
        case Start_Result::Status::Unknown_Operator:
            FRM1_OPE.ZOrder(0);
            FRM1_OPE.SetVisible(true);
            DBG_OPE.SetFocus();
            return false;
        case Start_Result::Status::Wrong_Number: {
            // The message depends on the length of the text, so it is worked out before the box is
            // emptied. An empty box gives no message.
            const std::string message = Unknown_Number_Message(CTX_AFFOF.Text());
            if (!message.empty()) app().MsgBox(core::TRAD(message));
            CTX_CLIENT.SetText("");
            CTX_AFFOF.SetText("");
            CTX_AFFOF.SetFocus();
            return false;
        }
        case Start_Result::Status::Unknown_Section:
            Section_Unknown();
            return false;
        // Nothing was written, yet the result is true: there is nothing to correct, so
        // Confirm_Start empties the entry. The refresh brings in the operation started elsewhere.
        case Start_Result::Status::Already_Open:
            app().MsgBox(core::TRAD("Cet opérateur a déjà une opération en cours"));
            Refresh_List();
            return true;
        case Start_Result::Status::Refused:
            // The text comes from the result and is shown without translation. The entry stays, so
            // the start can be tried again.
            app().MsgBox(r.message);
            return false;
    }
    // Each status returns above; this covers a value outside the enumeration.
    return false;
}

bool FSAI::Close_Operation(const record::Operation_Key& operation) { return Close_Listed(operation, false); }

bool FSAI::Close_Listed(const record::Operation_Key& operation, bool quietWhenGone) {
    // Reset first, so that the flag speaks of this close alone. Left up from an earlier refusal,
    // it would make CTX_CODOPE_KeyDown keep the entry after an operation found already closed.
    refused_close_ = false;
    const record::Close_Result r =
        record::Close_Operation(core::Declare().Main_Db, Terminal().Terminal_Hours, operation, core::Now());
    switch (r.status) {
        case record::Close_Result::Status::Booked:
            Refresh_List();
            return true;
        case record::Close_Result::Status::Gone:
            if (!quietWhenGone) app().MsgBox(core::TRAD("Cette opération a déjà été clôturée"));
            // The row on screen is out of date, so the list is read again although this call
            // booked nothing.
            Refresh_List();
            return false;
        case record::Close_Result::Status::Refused:
            app().MsgBox(r.message);
            refused_close_ = true;
            return false;
    }
    return false;
}

void FSAI::Refresh_List() {
    // The rows are cleared before the source is read again, so that ended operations do not linger
    // in the grid.
    DBG_SAI.SetMaxRows(0);
    DBD_SAI.Refresh();
}

void FSAI::DBG_SAI_DataFill(int Col, int Row, int, bool, bool&) {
    // Column 8, the site, is the one filled by code: it is looked up from the job number in column
    // 6 of the same row.
    if (Col != 8) return;
    std::string site;
    const std::string number = DBG_SAI.Text(6, Row);
    Terminal_Vars& tv = Terminal();
    if (!number.empty() && tv.Job_Table.IsOpen()) {
        // A failed lookup leaves the site blank and lets the grid go on filling.
        try {
            if (auto job = record::Find_Job(tv.Terminal_Commercial_Db, tv.Job_Table, number)) site = job->site;
        } catch (const db::Error&) {
        }
    }
    DBG_SAI.SetText(8, Row, site);
}

// ---- Close-all ------------------------------------------------------------------------------------

std::vector<record::Operation_Key> FSAI::Listed_Operations() {
    // The other clocking source's rows are its own: closing them is not the terminal's job.
    return record::Terminal_Operations(DBD_SAI.Recordset());
}

void FSAI::Cmd_Cloturer_Press() {
    // The list is tested before any question is asked, so the operator does not confirm a close of
    // nothing.
    bool none = false;
    try {
        none = Listed_Operations().empty();
    } catch (const db::Error& e) {
        app().MsgBox("Procédure Cmd_Cloturer_Click   Erreur : " + std::to_string(e.Number()) + "   " + e.Description());
        return Back_To_Entry();
    }
    if (none) {
        app().MsgBox("Aucune opération en cours ...");
        CTX_CODOPE.SetFocus();
        return;
    }
    Confirm_Close_All();
    // Reached after a refusal to confirm as well, so the focus returns to the entry either way.
    Back_To_Entry();
}

void FSAI::Confirm_Close_All() {
    if (app().MsgBox("Toutes les opérations en cours vont être clôturées !\nConfirmer cette fermeture ?",
                     ui::vbOKCancel + ui::vbQuestion) == ui::vbOK)
        Close_All_Operations();
}

void FSAI::Close_All_Operations() {
    // No does not cancel: it means that each operator is asked about in turn. Yes closes the rows
    // without further questions.
    const bool all = app().MsgBox("Cloturer tous les opérateurs", ui::vbYesNo) == ui::vbYes;
    std::vector<record::Operation_Key> rows;
    try {
        // Read again rather than passed on from Cmd_Cloturer_Press, because message boxes have
        // stood open since and the list may have changed.
        rows = Listed_Operations();
    } catch (const db::Error& e) {
        app().MsgBox("Procédure Close_All_Operations   Erreur : " + std::to_string(e.Number()) + "   " +
                     e.Description());
        return;
    }
    if (rows.empty()) {
        app().MsgBox("Aucune opération en cours ...");
        CTX_CODOPE.SetFocus();
        return;
    }
    record::Close_All_Hooks hooks;
    // With Yes the ask hook stays unset; with No it shows each row's operator code.
    if (!all)
        hooks.ask = [this](const record::Operation_Key& row) {
            return app().MsgBox("Cloturer l'opérateur " + row.operator_code, ui::vbYesNo) == ui::vbYes;
        };
    // A row closed elsewhere since the list was read is passed over.
    hooks.refused = [this](const record::Close_Result& r) { app().MsgBox(r.message); };
    // The list is refreshed after each booking. The keys are held in the separate vector rows, so
    // this does not disturb the rows still to be closed.
    hooks.booked = [this](const record::Close_Result&) { Refresh_List(); };
    // Given as a function, so the time is read when the hook is called, not once when the hooks
    // are set up.
    hooks.now = [] { return core::Now(); };
    record::Close_Operations(core::Declare().Main_Db, Terminal().Terminal_Hours, rows, hooks);
    // Covers rows refused or passed over, for which the booked hook has made no refresh.
    Refresh_List();
}

// ---- Lists ----------------------------------------------------------------------------------------

void FSAI::CMD_ListeOPE_Click() {
    FRM1_OPE.ZOrder(0);
    FRM1_OPE.SetVisible(true);
    // Pending events are processed first, so that the frame is on screen before its grid takes the
    // focus.
    app().DoEvents();
    DBG_OPE.SetFocus();
}

void FSAI::CMD_ListeSEC_Click() {
    FRM1_SEC.ZOrder(0);
    FRM1_SEC.SetVisible(true);
    app().DoEvents();
    DBG_SEC.SetFocus();
}

void FSAI::DBG_OPE_Pick() {
    const int row = DBG_OPE.ActiveRow();
    // Rows count from 1; a lower number means that no operator row is active.
    if (row < 1) return;
    const std::string code = DBG_OPE.Text(1, row);
    if (code.empty()) return;
    // The pick only fills the box. Enter there is still needed to look the code up and go on.
    CTX_CODOPE.SetText(code);
    CTX_CODOPE.SetFocus();
    FRM1_OPE.SetVisible(false);
}

void FSAI::DBG_SEC_Pick() {
    const int row = DBG_SEC.ActiveRow();
    if (row < 1) return;
    const std::string code = DBG_SEC.Text(1, row);
    if (code.empty()) return;
    // As with operators, the picked section is confirmed by Enter in its box, which also fetches
    // the label.
    CTX_CODSEC.SetText(code);
    CTX_CODSEC.SetFocus();
    FRM1_SEC.SetVisible(false);
}

}  // namespace terminal

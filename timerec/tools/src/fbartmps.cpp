// FBARTMPS, "Intégration de la saisie par code barre": the segments another clocking source wrote
// into TPALUSK for a range of days become done hours of THEU. Each segment is cut where the
// operator's other rows begin or end, each piece shared among the operations open during it; the
// pieces go to TMP_CAL, and their sums per day, operator, number and section replace the done
// hours of THEU.
#include "hours_tools/windows.h"

#include "common.h"
#include "datepicker/datepicker.h"
#include "app/menu.h"
#include "services/declare.h"
#include "services/paths.h"
#include "services/runtime.h"
#include "services/trad.h"
#include "services/translate_form.h"
#include "services/ui_helpers.h"
#include "ui/ui.h"

namespace timerec {

namespace {

using namespace ui::design;

// Shared by the three boxes the user types in, so that they look alike. CTX_CTRLIG is left out
// because it only displays a count and is locked.
const Style kBox{.font = ui::Font{"Arial", 9.75, true}, .props = {{"BackColor", 0xEEEEEE}}};
const Style kCaption{.props = {{"BackStyle", 0}}};

ui::FormDesign Make() {
    return Window("FBARTMPS", "Intégration de la saisie par code barre", 7020, 3885)
        .Back(0xDEDEDE).Border(ui::BorderStyle::FixedSingle).NoControlBox().NoMinButton().NoMaxButton()
        .Help(640).Font({"MS Sans Serif", 8.25, true})
        .Controls({
            Label("LBL_Du", {240, 300, 500, 285}, "Du").Like(kCaption),
            TextBox("CTX_DATDEB", {780, 240, 1380, 360}).Like(kBox).Tab(0),
            CommandButton("Cmd_Cal_DatDeb", {2190, 240, 360, 360}, "...").Tip("Appel calendrier").NoTabStop(),
            Label("LBL_Au", {2880, 300, 500, 285}, "au").Like(kCaption),
            TextBox("CTX_DATFIN", {3420, 240, 1380, 360}).Like(kBox).Tab(1),
            CommandButton("Cmd_Cal_Datfin", {4830, 240, 360, 360}, "...").Tip("Appel calendrier").NoTabStop(),
            Label("LBL_Ope", {240, 960, 4300, 285}, "Limiter aux codes opérateurs commençant par").Like(kCaption),
            TextBox("CTX_CODOPE", {4620, 900, 900, 360}).Like(kBox).Tab(2),
            Label("LBL_Ctr", {240, 1620, 3200, 285}, "Lignes d'opérations intégrées :").Like(kCaption),
            TextBox("CTX_CTRLIG", {3480, 1575, 1200, 330}).Font({"Arial", 8.25, true}).Back(0xC0C0C0).NoTabStop()
                .Set("Locked", true),
            PictureBox("PIC_Bas", {0, 2760, 7020, 660}).Back(0xC0C0C0).Set("BorderStyle", 0),
            CommandButton("Cmd_OK", {120, 120, 1400, 420}, "E&xécuter").In("PIC_Bas").Tab(3),
            CommandButton("Cmd_Quitter", {5460, 120, 1400, 420}, "&Quit").In("PIC_Bas").Tab(4),
        });
}

// A null field reads as an empty string, so a row without a section is handled like one whose
// section is blank.
std::string Text_Of(const db::Value& v) { return v.IsNull() ? std::string() : v.AsText(); }

// Strips spaces only, at both ends. For two spaces, A1 and one space, the first kept position is 2
// and the last is 3, so two characters are returned.
std::string Trim(std::string s) {
    const auto a = s.find_first_not_of(' ');
    // A string that is empty or all spaces has no first position, and substr would throw on npos.
    if (a == std::string::npos) return {};
    return s.substr(a, s.find_last_not_of(' ') - a + 1);
}

// Builds one row from the fields listed in kRowFields, for both queries of Integrate_Clockings.
// The end stays unset when DATFIN is null. Any other gap except the section throws, which stops
// the whole run instead of skipping the row.
Clock_Row Row_Of(const db::Recordset& rs) {
    Clock_Row r;
    const db::Value op = rs.Get("CODOPE"), number = rs.Get("AFFOF");
    if (op.IsNull() || number.IsNull() || rs.Get("HEUDEB").IsNull() || rs.Get("DATDEB").IsNull())
        throw db::Error(94, "Utilisation incorrecte de Null");
    r.operator_code = op.AsText();
    r.number = number.AsText();
    r.section = Text_Of(rs.Get("CODSEC"));
    // Day and time of day come from two date columns. Only the day of one and the time of the
    // other are kept, so the unused half of either value cannot disturb a comparison.
    r.start = {rs.Get("DATDEB").AsDate().DayOnly(), rs.Get("HEUDEB").AsDate().TimeOnly()};
    const db::Value endDay = rs.Get("DATFIN"), endTime = rs.Get("HEUFIN");
    if (!endDay.IsNull()) {
        // An end day without an end time cannot be placed in the day, so it is an error and not an
        // open row.
        if (endTime.IsNull()) throw db::Error(94, "Utilisation incorrecte de Null");
        r.end = Instant{endDay.AsDate().DayOnly(), endTime.AsDate().TimeOnly()};
    }
    return r;
}

// The trailing space matters: both callers append their where clause directly to this text. A
// field read by Row_Of must also be listed here.
constexpr const char* kRowFields = "select CODOPE, AFFOF, CODSEC, DATDEB, HEUDEB, DATFIN, HEUFIN from TPALUSK ";

}  // namespace

// Works in three steps: read the segments, write their pieces to TMP_CAL, then carry the grouped
// sums into THEU. A db::Error does not leave the function; it comes back as status Failed with its
// description. The counters filled so far are kept, so the caller can tell how far the run went.
Integration_Result Integrate_Clockings(db::Database& main, db::Database& local, const db::Date& first,
                                       const db::Date& last, const std::string& prefix) {
    Integration_Result out;
    try {
        // Must come first, since the grouping query reads what TMP_CAL holds and pieces of an
        // earlier run are left there at its end.
        local.Execute("delete * from TMP_CAL");
        // Selects segments that touch the range, not just those inside it. For the 10th to the
        // 12th, a segment from the 9th to the 10th is taken, and so is one from the 12th to the
        // 13th. A row with a null DATFIN fails the comparison and is left out.
        std::string sql = std::string(kRowFields) +
                          "where AFFOF <> '/S/' and AFFOF <> '/E/' and DATFIN >= ? and DATDEB <= ?";
        // The values follow the order of the question marks: the first day is compared with DATFIN
        // and the last day with DATDEB. The prefix, if there is one, comes third.
        std::vector<db::Value> params{first.DayOnly(), last.DayOnly()};
        // A prefix of spaces counts as none, and then the segments of every operator are taken.
        const std::string p = Trim(prefix);
        if (!p.empty()) {
            // The prefix is a value compared with as many characters of the code.
            sql += " and Left(CODOPE, " + std::to_string(p.size()) + ") = ?";
            params.emplace_back(p);
        }
        std::vector<Clock_Row> segments;
        {
            // The segments are copied to memory and the recordset goes out of scope before the
            // loop below opens another query on TPALUSK for each of them.
            db::Recordset rs = main.OpenRecordset(sql, db::RecordsetType::Snapshot, params, {.readOnly = true});
            for (; !rs.EOF(); rs.MoveNext()) segments.push_back(Row_Of(rs));
        }
        // TMP_CAL has been emptied by now, but THEU has not been touched.
        if (segments.empty()) {
            out.status = Integration_Result::Status::No_Segment;
            return out;
        }
        local.BeginTrans();
        try {
            for (const Clock_Row& seg : segments) {
                // A segment that ends before it starts gives no piece. It is counted so that the
                // form can report it, and the run goes on.
                if (Ends_Before_Start(seg)) {
                    ++out.ignored;
                    continue;
                }
                // The query also returns segments that overflow the range, so both ends are
                // limited to the days asked for. Reading the end without a test is allowed because
                // the query drops rows whose DATFIN is null.
                const Instant start = Clipped_Start(seg.start, first), end = Clipped_End(*seg.end, last);
                std::vector<Clock_Row> rows;
                {
                    // Fetches the operator's rows that touch the days of this segment, whatever
                    // their number: unlike the first query, /S/ and /E/ rows are included. The
                    // test is by day, so rows at other hours of the same day come too, and it is
                    // for Segment_Pieces to sort them out by time.
                    db::Recordset rs = main.OpenRecordset(
                        std::string(kRowFields) + "where CODOPE = ? and DATDEB <= ? and DATFIN >= ?",
                        db::RecordsetType::Snapshot, {seg.operator_code, end.day, start.day}, {.readOnly = true});
                    for (; !rs.EOF(); rs.MoveNext()) rows.push_back(Row_Of(rs));
                }
                const Pieces pieces = Segment_Pieces(start, end, rows);
                // Turns a refusal by Segment_Pieces into an exception, so that it takes the same
                // way out as a database error. THEU is still unchanged at this point.
                if (!pieces.error.empty()) throw db::Error(0, pieces.error);
                // The section is cut to three characters before it is trimmed. AB followed by a
                // space and C becomes AB and a space, then AB.
                const std::string section = Trim(seg.section.substr(0, 3));
                // Each piece is a row of its own with its own day, and several may share the same
                // operator, number and section. They are added up later by kPiecesGroupingQuery.
                for (const Piece& piece : pieces.pieces)
                    local.Execute("insert into TMP_CAL (TMPCAL_CODOPE, TMPCAL_AFFOF, TMPCAL_CODSEC, TMPCAL_Date, "
                                  "TMPCAL_DUREE) values (?, ?, ?, ?, ?)",
                                  {seg.operator_code, seg.number, section, piece.day, piece.hours});
            }
            local.CommitTrans();
        } catch (...) {
            local.CommitTrans();  // the pieces stay for a look; the next run empties them
            throw;
        }
        // Opened after the commit above, so it reads the complete set of pieces. Each row it
        // returns stands for one row of THEU.
        db::Recordset groups = local.OpenRecordset(kPiecesGroupingQuery, db::RecordsetType::Snapshot, {}, {.readOnly = true});
        // Segments were found but none gave a piece, for instance because all of them were
        // ignored. THEU is left alone.
        if (groups.EOF()) {
            out.status = Integration_Result::Status::No_Piece;
            return out;
        }
        db::Recordset hours = main.OpenRecordset("THEU", db::RecordsetType::Table);
        // Seek below works on the current index, so this has to be set before the loop.
        hours.SetIndex("PrimaryKey");
        // Set just before the first write to THEU. On a failure it tells the form whether the
        // count of written rows means anything.
        out.wrote = true;
        main.BeginTrans();
        try {
            for (; !groups.EOF(); groups.MoveNext()) {
                const db::Value day = groups.Get("Rdate"), op = groups.Get("RCodOpe"), number = groups.Get("RNUMAFF"),
                                section = groups.Get("RCodSec");
                // The values must be given in the order of the index columns: day, operator,
                // number, section.
                hours.Seek("=", {day, op, number, section});
                if (hours.NoMatch()) {
                    hours.AddNew();
                    hours.Set("THEU_Date", day);
                    // The key fields are set for a new row only; a row that was found already
                    // carries them.
                    hours.Set("THEU_CodOpe", op);
                    hours.Set("THEU_CodSec", section);
                    hours.Set("THEU_NumAff", number);
                } else {
                    hours.Edit();
                }
                hours.Set("THEU_EvenPaye", groups.Get("REvenPaye"));
                // Planned hours are reset to zero, on a row that already existed as well.
                hours.Set("THEU_NbrHPlan", 0.0);
                // The sum replaces the old value and is not added to it. If a row holds 3 hours
                // and the pieces give 4, it ends at 4, and a second run over the same pieces
                // leaves it at 4. Fields not set here keep their content on an existing row.
                hours.Set("THEU_NbrHRea", groups.Get("RNbrHRea"));
                hours.Update();
                // Counted after Update, so a row whose write fails is not included.
                ++out.written;
            }
            main.CommitTrans();
        } catch (...) {
            try {
                // A row left half edited is dropped before the commit. An error raised by that
                // cleanup is swallowed, so that the one reported is the failure that led here.
                if (hours.GetEditMode() != db::EditMode::None) hours.CancelUpdate();
            } catch (const db::Error&) {
            }
            main.CommitTrans();  // the rows written before the failure stay
            throw;
        }
    } catch (const db::Error& e) {
        // Reached by errors from all the steps, after the inner handlers have closed their
        // transactions.
        out.status = Integration_Result::Status::Failed;
        out.error = e.Description();
    }
    return out;
}

// The design is built on the first call and then kept for the life of the program, so the
// reference given to Form stays valid.
const ui::FormDesign& FBARTMPS::Design() {
    static const ui::FormDesign design = Make();
    return design;
}

FBARTMPS::FBARTMPS(ui::App& app) : Form(app, Design()) {
    for (const char* box : {"CTX_DATDEB", "CTX_DATFIN"}) {
        Ctl<ui::TextBox>(box).KeyDown = [](int& k, int s) { core::Date_Box_KeyDown(k, s); };
    }
    for (const char* box : {"CTX_DATDEB", "CTX_DATFIN", "CTX_CODOPE"})
        Ctl<ui::TextBox>(box).KeyPress = [](int& k) {
            // Enter acts as Tab in the input boxes. Setting the key to zero consumes it, so the
            // box does not handle the Enter as well.
            if (k != ui::key::Return) return;
            k = 0;
            core::Send_Keys("{TAB}");
        };
    Ctl<ui::CommandButton>("Cmd_Cal_DatDeb").Click = [this] {
        // Focus goes to the box first because the keys sent next go to the control that has it. F4
        // then arrives at the box's KeyDown handler.
        Ctl<ui::TextBox>("CTX_DATDEB").SetFocus();
        core::Send_Keys("{F4}");
    };
    Ctl<ui::CommandButton>("Cmd_Cal_Datfin").Click = [this] {
        Ctl<ui::TextBox>("CTX_DATFIN").SetFocus();
        core::Send_Keys("{F4}");
    };
    Ctl<ui::TextBox>("CTX_DATDEB").LostFocus = [this] { CTX_DATDEB_LostFocus(); };
    Ctl<ui::TextBox>("CTX_DATFIN").LostFocus = [this] { CTX_DATFIN_LostFocus(); };
    Ctl<ui::CommandButton>("Cmd_OK").Click = [this] { Cmd_OK_Click(); };
    Ctl<ui::CommandButton>("Cmd_Quitter").Click = [this] { Unload(); };
}

void FBARTMPS::Open(const core::Menu_Request& request) {
    // Stored before Show, because Form_Load reads it to mark the window.
    read_only_ = request.read_only;
    Show(request.mode);
}

void FBARTMPS::Form_Load() {
    core::Child_Form_Position(*this);
    core::Declare_State& s = core::Declare();
    const db::Date today = core::Today();
    // Fallback date, kept if THEU cannot be read. The start box then shows 01/01/1900.
    Filled_Until_Date_ = db::Date::FromYmd(1900, 1, 1);
    try {
        db::Recordset hours = s.Main_Db.OpenRecordset("THEU", db::RecordsetType::Table, {}, {.readOnly = true});
        // The day is the first column of this key, so walking back from the last row meets the
        // newest days first.
        hours.SetIndex("PrimaryKey");
        s.Main_Db.ReleaseLocks();
        bool started = false;
        // The callback hands over one row per call, from the last to the first, and returns false
        // when there are none left. The table is therefore read only as far back as
        // Filled_Until_Date asks.
        Filled_Until_Date_ = Filled_Until_Date(
            [&](db::Date& day, db::Value& done) {
                if (!started) {
                    started = true;
                    // An empty table has no last row to move to.
                    if (hours.RecordCount() == 0) return false;
                    hours.MoveLast();
                } else {
                    hours.MovePrevious();
                }
                // True once MovePrevious has gone past the first row; there is no current row to
                // read then.
                if (hours.BOF()) return false;
                day = hours.Get("THEU_Date").AsDate();
                done = hours.Get("THEU_NbrHRea");
                return true;
            },
            today);
    } catch (const db::Error& e) {
        app().MsgBox(e.Description());
    }
    // The start proposed is the last filled day itself, not the day after. Left as it is, it
    // raises no warning, since CTX_DATDEB_LostFocus only reacts to an earlier day.
    Ctl<ui::TextBox>("CTX_DATDEB").SetText(core::Format(Filled_Until_Date_, "dd/mm/yyyy"));
    Ctl<ui::TextBox>("CTX_DATFIN").SetText(core::Format(today, "dd/mm/yyyy"));
    core::Translate_Form(*this);
    // The folder name is added after the translation, which therefore works on the caption alone.
    SetCaption(Caption() + std::string(20, ' ') + s.Data_Folder_Name);
    if (read_only_) detail::Mark_Read_Only(*this, "Cmd_OK");
}

// A date box left: a date is written back in full, anything else is refused and keeps the focus.
// Nothing while empty or while the calendar is asked for.
std::optional<db::Date> FBARTMPS::Leave_Date_Box(const char* name) {
    auto& box = Ctl<ui::TextBox>(name);
    // Callers get the same empty result here as for a refused date. An empty box is only
    // complained about when Cmd_OK_Click runs.
    if (box.Text().empty() || core::Calendar_Request_Flag()) return std::nullopt;
    const auto d = core::Text_To_Date(box.Text());
    if (!d) {
        app().MsgBox(core::TRAD("Date incorrecte"));
        box.SetFocus();
        return std::nullopt;
    }
    box.SetText(core::Format(*d, "dd/mm/yyyy"));
    return d;
}

void FBARTMPS::CTX_DATDEB_LostFocus() {
    const auto d = Leave_Date_Box("CTX_DATDEB");
    // Only a warning: the date is kept and the run remains possible. If hours are filled until
    // 15/03, a start on 14/03 warns and one on 15/03 does not.
    if (d && d->days < Filled_Until_Date_.days)
        app().MsgBox(core::TRAD("ATTENTION : Risque de doublons") + "\r" + core::TRAD("votre date de début englobe des") +
                     "\r" + core::TRAD("journées déjà existantes dans DURVINAS") + "\r" +
                     core::TRAD("  (déjà informé jusqu'au ") + core::Format(Filled_Until_Date_, "dd/mm/yyyy"));
}

// Only the check and the rewriting are wanted here. The order of the two dates is tested in
// Cmd_OK_Click.
void FBARTMPS::CTX_DATFIN_LostFocus() { Leave_Date_Box("CTX_DATFIN"); }

// The tests run from the simplest to the last question, and nothing is written before the user has
// answered Yes. The count box then shows the outcome of the run.
void FBARTMPS::Cmd_OK_Click() {
    if (read_only_) return;
    auto& first = Ctl<ui::TextBox>("CTX_DATDEB");
    auto& last = Ctl<ui::TextBox>("CTX_DATFIN");
    auto& count = Ctl<ui::TextBox>("CTX_CTRLIG");
    if (first.Text().empty() || last.Text().empty()) {
        // The focus goes to the box to be filled, the start date if both are empty.
        app().MsgBox(core::TRAD("Les dates de début et de fin sont obligatoires"));
        (first.Text().empty() ? first : last).SetFocus();
        return;
    }
    // The boxes are read again here because the check made on leaving them returns no lasting
    // result.
    const auto d1 = core::Text_To_Date(first.Text()), d2 = core::Text_To_Date(last.Text());
    if (!d1 || !d2) {
        app().MsgBox("Incompatibilité de type");
        // Clears the count of an earlier run, which would otherwise look like the result of this
        // one.
        count.SetText("");
        Ctl<ui::CommandButton>("Cmd_Quitter").SetFocus();
        return;
    }
    // Equal dates pass and make a range of one day.
    if (d2->days < d1->days) {
        app().MsgBox(core::TRAD("Tranche de dates vide"));
        return;
    }
    if (app().MsgBox(core::TRAD("Confirmation de l'intégration ?"), ui::vbYesNo) != ui::vbYes) return;
    app().SetMousePointer(ui::vbHourglass);
    core::Declare_State& s = core::Declare();
    // Database errors come back inside the result, so the line that restores the mouse pointer is
    // reached after them too.
    const Integration_Result r = Integrate_Clockings(s.Main_Db, s.Local_Db, *d1, *d2, Ctl<ui::TextBox>("CTX_CODOPE").Text());
    app().SetMousePointer(ui::vbDefault);
    switch (r.status) {
        case Integration_Result::Status::No_Segment:
            app().MsgBox(core::TRAD("Aucun pointage sélectionné !"));
            // Leaves at once, with the focus and the count as they were. The other outcomes go on
            // to the Quit button.
            return;
        case Integration_Result::Status::No_Piece:
            app().MsgBox(core::TRAD("Aucune pointage sélectionné"));
            count.SetText("");
            break;
        case Integration_Result::Status::Failed:
            app().MsgBox(r.error);
            // Rows written before a failure stay in THEU, so their number is shown, even if it is
            // 0. The box is blank when the failure came before that stage.
            count.SetText(r.wrote ? std::to_string(r.written) : std::string());
            break;
        case Integration_Result::Status::Done:
            count.SetText(std::to_string(r.written));
            // Ignored segments do not make the run fail; they are mentioned only once the rest has
            // been written.
            if (r.ignored > 0)
                app().MsgBox(core::TRAD("Pointages ignorés (fin avant début) : ") + std::to_string(r.ignored));
            break;
    }
    Ctl<ui::CommandButton>("Cmd_Quitter").SetFocus();
}

}  // namespace timerec

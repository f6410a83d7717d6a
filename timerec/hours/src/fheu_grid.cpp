// FHEU: the hours grid cell by cell and row by row: a cell changed, a cell or a row left, a click,
// the focus, a refused row, the keys and the filling of the rows from the data source.
#include "hours/fheu.h"

#include "app/app_state.h"
#include "grid/grid_edit.h"
#include "record/sibling_tables.h"
#include "services/declare.h"
#include "services/helpers.h"
#include "services/trad.h"
#include "services/ui_helpers.h"
#include "ui/ui.h"

namespace hours {

namespace {

constexpr ui::Color kBlack = 0x000000;
// Blue is the high byte in these colours, so 0xFF0000 is blue and not red.
constexpr ui::Color kBlue = 0xFF0000;

// The first character alone tells an order number from a job number: "12A" counts as an order,
// "A12" as a job. Empty text is neither and gives false.
bool Starts_With_Digit(const std::string& s) { return !s.empty() && s.front() >= '0' && s.front() <= '9'; }

// Takes off spaces only, not tabs. For "  12 " the first other character is at 2 and the last at
// 3, so two characters are kept: "12". Text made of spaces alone has no such position and gives an
// empty string.
std::string Trim(const std::string& s) {
    std::size_t b = s.find_first_not_of(' '), e = s.find_last_not_of(' ');
    return b == std::string::npos ? std::string() : s.substr(b, e - b + 1);
}

// A null field becomes empty text, so that names can be joined and codes compared without testing
// for null at each place.
std::string Text_Of(const db::Value& v) { return v.IsNull() ? std::string() : v.AsText(); }

// The value looked up for a key: from the load's memo when there is one (read at the key's first
// row), else read now into the caller's own. Either way not copied.
template <class T, class Read>
const std::optional<T>& Remembered(std::unordered_map<std::string, std::optional<T>>* memo, const std::string& key,
                                   std::optional<T>& own, Read read) {
    // Without a memo the result goes into the caller's variable, since the reference returned has
    // to outlive this call.
    if (!memo) return own = read();
    // An entry without a value is a hit too: a key once found missing is not looked for again
    // during the load.
    if (const auto it = memo->find(key); it != memo->end()) return it->second;
    // If the read throws, nothing is stored and the next row with this key tries again. References
    // into an unordered_map stay valid when later keys are added.
    return memo->emplace(key, read()).first->second;
}

// Moves the grid's current column and row and leaves them there, so code that then acts on the
// current row has to set it again. Row -1 addresses the whole column.
void Lock(ui::Grid& g, int col, int row, bool locked) {
    g.SetCol(col);
    g.SetRow(row);
    g.SetLock(locked);
}

}  // namespace

// Copies the eight entry columns and the hidden flag, without the display columns. The merge and
// completion rules work on such copies, and the grid changes only when Put_Row writes one back.
Row_Texts FHEU::Row_At(int row) const {
    const ui::Grid& g = DBG_HEU;
    return Row_Texts{g.Text(col::Operator, row), g.Text(col::Section, row), g.Text(col::Number, row),
                     g.Text(col::Done, row),     g.Text(col::Event, row),   g.Text(col::Planned, row),
                     g.Text(col::Date, row),     g.Text(col::Notes, row),   g.IsRowHidden(row)};
}

void FHEU::Put_Row(int row, const Row_Texts& t) {
    // A cell is written only when its text differs. The hidden flag of the copy is not written
    // back.
    auto put = [&](int c, const std::string& v) {
        if (DBG_HEU.Text(c, row) != v) DBG_HEU.SetText(c, row, v);
    };
    put(col::Operator, t.op);
    put(col::Section, t.section);
    put(col::Number, t.number);
    put(col::Done, t.done);
    put(col::Event, t.event);
    put(col::Planned, t.planned);
    put(col::Date, t.date);
    put(col::Notes, t.notes);
}

void FHEU::Mark_Row_Changed(int row) {
    // Both flags are needed: FHEU::DBG_HEU_LeaveCell reads the row's own flag for the completion
    // checks, then sets it from the flag of the whole grid.
    DBG_HEU.SetRowChanged(row, true);
    DBG_HEU.SetChangeMade(true);
}

// ---------------------------------------------------------------------------------------------
// Display columns
// ---------------------------------------------------------------------------------------------

void FHEU::Find_Row_Operator(int row) {
    // Looks nothing up: it only clears the name or the section label left beside an empty code.
    // The range test lets callers pass the row they are heading for, even when it is no real row.
    if (row < 1 || row > DBG_HEU.MaxRows()) return;
    if (DBG_HEU.Text(col::Operator, row).empty()) DBG_HEU.SetText(col::Name, row, "");
    if (DBG_HEU.Text(col::Section, row).empty()) DBG_HEU.SetText(col::Section_Label, row, "");
}

// Columns 11 to 14 and the row's colour from the number of column 3.
void FHEU::Fill_Details(int row) {
    const std::string number = DBG_HEU.Text(col::Number, row);
    // A leading star marks a payroll event, written as "*" and the event code, which has neither
    // job nor order behind it.
    if (number.empty() || number.front() == '*') return;
    core::Declare_State& s = core::Declare();
    if (Starts_With_Digit(number)) {
        if (!Orders_Table.IsOpen()) return;
        const std::string key = Trim(number);
        std::optional<record::Order_Row> read;
        // During a load the memo answers for rows that share an order, so the table is read once
        // per number. Outside a load memo_ is null and each call reads afresh.
        const std::optional<record::Order_Row>& o = Remembered(memo_ ? &memo_->orders : nullptr, key, read, [&] {
            return record::Find_Order(s.Main_Db, Orders_Table, key);
        });
        if (!o) return;
        // An order has no client of its own here: its standard job goes into the client column and
        // its article into the work column.
        DBG_HEU.SetText(col::Client, row, o->standard_job);
        DBG_HEU.SetText(col::Work, row, o->article);
        return;
    }
    if (!Jobs_Table.IsOpen()) return;
    // A job is looked up by the first five characters of the number only: "AB123X01" is sought as
    // "AB123". What follows plays no part in the details shown.
    const std::string key = Trim(core::Left_Chars(number, 5));
    std::optional<record::Job_Row> read;
    const std::optional<record::Job_Row>& j = Remembered(memo_ ? &memo_->jobs : nullptr, key, read, [&] {
        return record::Find_Listed_Job(s.Commercial_Db, Jobs_Table, key);
    });
    if (!j) return;
    DBG_HEU.SetText(col::Client, row, j->client);
    DBG_HEU.SetText(col::Counter_Mark, row, j->counter_mark);
    DBG_HEU.SetText(col::Work, row, j->work);
    DBG_HEU.SetText(col::State, row, Job_State_Label(State_Label(j->state), j->state));
    // The colour covers the whole row, not just the state cell. Every state other than "F" sets
    // black explicitly, so a row that was blue goes back when its job changes.
    DBG_HEU.SetForeColorRange(1, row, DBG_HEU.MaxCols(), row, j->state == "F" ? kBlue : kBlack);
}

// ---------------------------------------------------------------------------------------------
// A cell changed
// ---------------------------------------------------------------------------------------------

void FHEU::DBG_HEU_Change(int Col, int Row) { Cell_Changed(Col, Row); }

// The checks of a job number (format, vehicle line, state): a refused number is emptied and its
// cell made active again, after the message. False when refused.
bool FHEU::Check_Number_Cell(int row) {
    const std::string number = DBG_HEU.Text(col::Number, row);
    // With no commercial database folder set there is nothing to check against, so any number
    // passes. An empty number passes here too; leaving the cell or the row deals with it.
    if (core::Declare().Commercial_Db_Folder.empty() || number.empty()) return true;
    Check_Context ctx = Context();
    const Job_Number_Check check = Check_Job_Number(number, ctx);
    if (check == Job_Number_Check::Ok) return true;
    app().MsgBox(core::TRAD(Job_Number_Message(check)));
    DBG_HEU.SetText(col::Number, row, "");
    DBG_HEU.SetActiveCell(col::Number, row);
    number_refused_ = true;  // the move that took the typing stays in the cell
    return false;
}

// Runs after each change of a cell. It first completes the planned hours and the date, then does
// what the changed column calls for, and last marks the row as changed. A refused number returns
// before that mark.
void FHEU::Cell_Changed(int Col, int Row) {
    if (Row < 1 || Row > DBG_HEU.MaxRows()) return;
    if (DBG_HEU.Text(col::Planned, Row).empty()) DBG_HEU.SetText(col::Planned, Row, "0");
    // The date column is hidden, so the user never fills it: each change stamps the row with the
    // day shown above the sheet.
    DBG_HEU.SetText(col::Date, Row, CTX_Date.Text());
    try {
        switch (Col) {
            case col::Operator: {
                // Cleared before the search, so that an unknown or inactive operator leaves no
                // name from the previous code.
                DBG_HEU.SetText(col::Name, Row, "");
                const std::string code = DBG_HEU.Text(col::Operator, Row);
                if (!code.empty() && Operators_Table.IsOpen()) {
                    Operators_Table.Seek("=", {db::Value(code)});
                    core::Declare().Main_Db.ReleaseLocks();
                    // The code found is compared again with the one typed, so a match that is not
                    // exact, in upper and lower case for instance, shows no name. An inactive
                    // operator shows none either.
                    if (!Operators_Table.NoMatch() && Text_Of(Operators_Table.Get("TOPE_CodOpe")) == code &&
                        Operators_Table.Get("TOPE_Actif").AsBool())
                        DBG_HEU.SetText(col::Name, Row, Text_Of(Operators_Table.Get("TOPE_NomOpe")) + " " +
                                                            Text_Of(Operators_Table.Get("TOPE_Prenom")));
                }
                break;
            }
            case col::Section: {
                DBG_HEU.SetText(col::Section_Label, Row, "");
                const std::string code = DBG_HEU.Text(col::Section, Row);
                if (!code.empty() && Sections_Table.IsOpen()) {
                    Sections_Table.Seek("=", {db::Value(code)});
                    core::Declare().Main_Db.ReleaseLocks();
                    if (!Sections_Table.NoMatch())
                        DBG_HEU.SetText(col::Section_Label, Row, Text_Of(Sections_Table.Get("TSEC_LibSec")));
                }
                break;
            }
            case col::Number:
                if (!Check_Number_Cell(Row)) return;
                break;
            case col::Done:
                // Done again at each change of the hours, so the total at the top keeps up with
                // the typing.
                Show_Operator_Total(DBG_HEU.Text(col::Operator, Row));
                break;
            case col::Event: {
                const std::string code = DBG_HEU.Text(col::Event, Row);
                if (code.empty()) break;
                // An event takes the place of section and number: "ABS" puts "*" in the section
                // and "*ABS" in the number, and locks both. The star is what the other methods
                // test to recognise such a row.
                DBG_HEU.SetText(col::Section, Row, "*");
                Lock(DBG_HEU, col::Section, Row, true);
                DBG_HEU.SetText(col::Number, Row, "*" + code);
                Lock(DBG_HEU, col::Number, Row, true);
                break;
            }
            default:
                break;
        }
    } catch (const db::Error& e) {
        // Only the look-up is lost: the row is still marked as changed below, and what was typed
        // stays.
        app().MsgBox(std::to_string(e.Number()) + ": " + e.Description());
    }
    Mark_Row_Changed(Row);
}

// ---------------------------------------------------------------------------------------------
// Leaving a cell or a row
// ---------------------------------------------------------------------------------------------

bool FHEU::Merge_Into(int row, int other) {
    app().MsgBox(core::TRAD("Saisie cumulée avec une saisie existante") + "\r" +
                 core::TRAD("(même opérateur, même section et même affaire)"));
    // Computed before anything is deleted, while both row numbers still point at their rows.
    const Row_Texts merged = Merge_Entry(Row_At(row), Row_At(other));
    // The other row's record goes and the row left is written: both or neither.
    db::Database& database = DBD_HEU.Database();
    // The two flags tell three failures apart: the transaction did not start, it started and a
    // step threw, or SaveRow answered false. Only the last two leave something to roll back.
    bool begun = false, done = false;
    try {
        database.BeginTrans();  // another program may hold the file: refused like the save
        begun = true;
        DBG_HEU.SetRow(other);
        DBG_HEU.SetAction(ui::action::DeleteRow);
        // Deleting a row above moves the row left up one place: with row 5 and other 2 the entry
        // is now in 4, with other 7 it stays in 5.
        const int kept = other < row ? row - 1 : row;
        Put_Row(kept, merged);
        Mark_Row_Changed(kept);
        // Saves at once rather than when the cursor next moves, so that the write falls inside the
        // same transaction as the deletion.
        done = DBG_HEU.SaveRow(kept);
    } catch (const db::Error& e) {
        app().MsgBox(std::to_string(e.Number()) + core::TRAD(" : Une erreur a pu se produire sur le fichier des heures (A VERIFIER)"));
    }
    if (!done) {
        if (begun) try {
                database.Rollback();
            } catch (const db::Error&) {
                // Ended all the same: nothing of the merge is written.
            }
        Load_Day_Hours();  // the grid shows again what the table holds
        return false;
    }
    database.CommitTrans();
    // DeleteRow moves the rows up but keeps the row count, so the blank row it leaves at the end
    // is taken off here.
    DBG_HEU.SetMaxRows(DBG_HEU.MaxRows() - 1);
    DBG_HEU.SetActiveCell(col::Operator, DBG_HEU.MaxRows());
    return true;
}

// Row r and column c are being left for nr and nc; -1 stands for the focus leaving the grid, and
// cancel keeps the cursor where it is. The order matters: an empty row is deleted first, then a
// double entry is merged, and only a row that survives both is completed. A move within a row
// checks just the cell left.
void FHEU::DBG_HEU_LeaveCell(int c, int r, int nc, int nr, bool& cancel) {
    // Set by Check_Number_Cell. It holds back one move only, then is cleared, so the user can
    // leave the cell at the next attempt.
    if (number_refused_) {
        number_refused_ = false;
        cancel = true;
        return;
    }
    // Coming into the number column allows the unknown-order message again; until then it is shown
    // once.
    if (nc == col::Number) Warning_Shown = false;
    if (DBG_HEU.MaxRows() == 0) return;
    const bool write = Access_Level == 2;

    // Order numbers padded; a section without number holds the cursor.
    if (r > 0 && c == col::Number) {
        const std::string number = DBG_HEU.Text(col::Number, r);
        const std::string padded = Pad_Order_Number(number);
        if (padded != number) DBG_HEU.SetText(col::Number, r, padded);
        // Only the flag is set here: the steps below still run, and a row without operator or
        // hours can still be deleted.
        if (padded.empty() && !DBG_HEU.Text(col::Section, r).empty()) cancel = true;
    }
    if (r > 0) {
        try {
            // The details are for display only, so a failed read does not stop the move.
            Fill_Details(r);
        } catch (const db::Error&) {
        }
    }

    // A row left without operator or hours is deleted rather than stored.
    if (write && !Any_List_Visible() && !Warning_Shown && r != nr && r != -1 && r > 0 && Row_Left_Empty(Row_At(r))) {
        try {
            DBG_HEU.SetRow(r);
            DBG_HEU.SetAction(ui::action::DeleteRow);
        } catch (const db::Error& e) {
            app().MsgBox(std::to_string(e.Number()) + ": " + e.Description());
            cancel = true;
            return;
        }
        DBG_HEU.SetMaxRows(DBG_HEU.MaxRows() - 1);
        // The rows below moved up one place: the cursor goes where the user meant.
        if (nr > 0 && DBG_HEU.MaxRows() > 0) {
            // Going from row 3 to row 5 ends in row 4, since the deletion moved it up; going from
            // row 3 to row 2 needs no correction. The minimum keeps the target inside the
            // shortened grid.
            const int target = std::min(nr > r ? nr - 1 : nr, DBG_HEU.MaxRows());
            DBG_HEU.SetActiveCell(nc > 0 ? nc : 1, target);
        }
        // The cursor has already been placed, and the grid's own move would still use the old row
        // number.
        cancel = true;
        return;
    }

    if (r != nr && nr != -1 && r > 0) {
        // A second row of the same entry is merged into the row left.
        if (write) {
            // Taken afresh from the grid, hidden flags included, because rows may have changed
            // since the last move.
            std::vector<Row_Texts> rows;
            for (int i = 1; i <= DBG_HEU.MaxRows(); ++i) rows.push_back(Row_At(i));
            const Row_Texts left = Row_At(r);
            if (int other = Same_Entry(rows, left, DBG_HEU.ActiveRow()); other > 0) {
                // The move is cancelled whether or not the merge succeeds: in both cases the rows
                // have been renumbered or loaded again, and nr no longer means the same row.
                Merge_Into(r, other);
                cancel = true;
                return;
            }
        }
        // The row is completed before the cursor leaves it.
        Find_Row_Operator(nr);
        // A user without write access can walk through the rows, but nothing is completed or
        // checked for him.
        if (!write) return;
        Row_Texts row = Row_At(r);
        Check_Context ctx = Context();
        ctx.grid_changed = DBG_HEU.RowChanged(r);
        const Completion_Result done = Complete_Row(row, CTX_Date.Text(), ctx, Warning_Shown);
        // The copy is written back even when the row is refused, so that what Complete_Row did
        // fill in stays visible while the user corrects the rest.
        if (done.outcome != Completion::No_Operator) Put_Row(r, row);
        switch (done.outcome) {
            case Completion::No_Operator:
                break;
            case Completion::No_Section:
                cancel = true;
                return;
            case Completion::Event_Refused:
                Show_List(FRM1_EVP, DBG_EVP);
                cancel = true;
                return;
            // All three are faults of the number, so the cursor is put back in that column,
            // wherever in the row it was.
            case Completion::No_Number:
            case Completion::Order_Unknown:
            case Completion::Job_Refused:
                DBG_HEU.SetActiveCell(col::Number, r);
                cancel = true;
                return;
            case Completion::Done:
                if (done.lock_event_row) {
                    Lock(DBG_HEU, col::Number, r, true);
                    Lock(DBG_HEU, col::Section, r, true);
                }
                // The row's flag follows that of the whole grid, so a row merely passed through is
                // not marked when nothing in the grid has been changed.
                DBG_HEU.SetRowChanged(r, DBG_HEU.ChangeMade());
                break;
        }
    } else if (c != nc && nc != -1 && c > 0) {
        // A cell left within its row is checked; a refused value brings up its list.
        if (c == col::Number) {
            // A row carries a number or an event: as long as the number is empty, the event cell
            // is open to typing.
            if (DBG_HEU.Text(col::Number, r).empty()) {
                Lock(DBG_HEU, col::Event, r, false);
            } else {
                DBG_HEU.SetText(col::Event, r, "");
                Lock(DBG_HEU, col::Event, r, true);
            }
        }
        const std::string value = DBG_HEU.Text(c, r);
        if (!Cell_Check(c, value)) {
            switch (c) {
                case col::Operator: Show_List(FRM1_OPE, DBG_OPE); break;
                case col::Section: Show_List(FRM1_SEC, DBG_SEC); break;
                case col::Number:
                    if (Starts_With_Digit(value) && !core::Declare().Main_Db_File.empty()) {
                        // Once per visit to the number column. While the flag is set, the deletion
                        // of an empty row above is held off as well.
                        if (!Warning_Shown) {
                            Warning_Shown = true;
                            app().MsgBox(core::TRAD("N° d'OF inconnu"));
                        }
                    } else {
                        // The frame holds both jobs and orders; tab 0 is chosen first so that it
                        // opens on the jobs, whatever was shown last.
                        SST_AffOF.SetTab(0);
                        Show_List(FRM1_AFF, DBG_AFF);
                    }
                    break;
                case col::Event:
                    if (r > 1 && !value.empty()) Show_List(FRM1_EVP, DBG_EVP);
                    break;
                default: break;
            }
            cancel = true;
            return;
        }
    }

    // The operator total follows the cursor; it stays when the focus leaves the grid.
    if (nr == -1) return;
    // Three cases in order: entering the operator column shows the operator of the row entered,
    // leaving that column shows the active row's, and any other change of row shows the new row's.
    if (nc == col::Operator) Show_Operator_Total(DBG_HEU.Text(col::Operator, nr));
    else if (c == col::Operator) Show_Operator_Total(DBG_HEU.Text(col::Operator, DBG_HEU.ActiveRow()));
    else if (nr != r) Show_Operator_Total(DBG_HEU.Text(col::Operator, nr));
}

// ---------------------------------------------------------------------------------------------
// Click, focus, refused rows
// ---------------------------------------------------------------------------------------------

void FHEU::DBG_HEU_Click(int Col, int Row) {
    if (Access_Level != 2) return;
    if (Col != 0) {
        // A cell: its column marked, any block let go; typing then replaces the cell's text.
        core::Grid_Mark_Column(DBG_HEU);
        if (DBG_HEU.IsBlockSelected()) DBG_HEU.SetAction(ui::action::DeselectBlock);
        return;
    }
    // A row header: the whole row selected as a block.
    DBG_HEU.SetEditMode(false);
    // The two corners have to be set before SelectBlock, which acts on them. The block is what
    // makes a plain Delete key remove the row in DBG_HEU_KeyDown.
    DBG_HEU.SetCol(1);
    DBG_HEU.SetCol2(DBG_HEU.MaxCols());
    DBG_HEU.SetRow(Row);
    DBG_HEU.SetRow2(Row);
    DBG_HEU.SetAction(ui::action::SelectBlock);
}

void FHEU::DBG_HEU_GotFocus() {
    // Each row is stamped with this date, so without one the grid refuses the focus and sends the
    // user back to the date box.
    if (CTX_Date.Text().empty()) {
        app().Beep(3);
        CTX_Date.SetFocus();
        return;
    }
    // 1 sends a frame to the back: returning to the grid closes whichever pick list was in front.
    // The event frame is also hidden, as in the design.
    for (ui::Frame* f : {&FRM1_SEC, &FRM1_OPE, &FRM1_AFF, &FRM1_EVP}) f->ZOrder(1);
    FRM1_EVP.SetVisible(false);
    // A day without entries still needs one blank row to type in.
    if (DBG_HEU.MaxRows() == 0) DBG_HEU.SetMaxRows(1);
    if (DBG_HEU.ActiveRow() < 1) DBG_HEU.SetActiveCell(1, 1);
    Find_Row_Operator(DBG_HEU.ActiveRow());
    if (Access_Level != 2) return;
    // The whole columns are set first and the single rows after; the other way round, the column
    // setting would wipe out the rows' own locks. Planned hours stay locked throughout.
    Lock(DBG_HEU, col::Number, -1, false);
    Lock(DBG_HEU, col::Event, -1, false);
    Lock(DBG_HEU, col::Planned, -1, true);
    // Stops at the first row without an operator. For a row with an event the number is locked and
    // the event open; for any other row it is the reverse.
    for (int r = 1; r <= DBG_HEU.MaxRows() && !DBG_HEU.Text(col::Operator, r).empty(); ++r) {
        const bool event = !DBG_HEU.Text(col::Event, r).empty();
        Lock(DBG_HEU, col::Number, r, event);
        Lock(DBG_HEU, col::Event, r, !event);
    }
    Show_Operator_Total(DBG_HEU.Text(col::Operator, DBG_HEU.ActiveRow()));
}

void FHEU::DBG_HEU_EditError(int Col, int Row, int Code) {
    // With the event or section list in front, a duplicate goes on to the general test and, if
    // that does not take it, gets the same message at the end.
    if (Code == ui::edit_error::DuplicateKey && !FRM1_EVP.Visible() && !FRM1_SEC.Visible()) {
        app().MsgBox("Saisie en double - Enregistrement non effectué");
        return;
    }
    // For codes from 101 upwards in the columns from the number on, the cursor goes back to the
    // cell at fault. Operator and section are left out.
    if (Code >= 101 && Col >= 3) {
        app().MsgBox(core::TRAD("Saisie incorrecte") + " (err. " + std::to_string(Code) + ")");
        DBG_HEU.SetActiveCell(Col, Row);
        return;
    }
    // No refusal is silent: a duplicate gets its message, any other code the grid's own.
    if (Code == ui::edit_error::DuplicateKey) app().MsgBox("Saisie en double - Enregistrement non effectué");
}

// ---------------------------------------------------------------------------------------------
// Keys
// ---------------------------------------------------------------------------------------------

void FHEU::DBG_HEU_KeyDown(int& KeyCode, int Shift) {
    // KeyCode comes by reference: set to 0 it is consumed and the grid does nothing more with it.
    // Without write access every key keeps the grid's own effect.
    if (Access_Level != 2) return;
    const int row = DBG_HEU.ActiveRow();
    switch (KeyCode) {
        case ui::key::F4:
            KeyCode = 0;
            switch (DBG_HEU.ActiveCol()) {
                case col::Operator: Show_List(FRM1_OPE, DBG_OPE); break;
                case col::Section: Show_List(FRM1_SEC, DBG_SEC); break;
                case col::Number:
                    SST_AffOF.SetTab(0);
                    Show_List(FRM1_AFF, DBG_AFF);
                    break;
                case col::Event: Show_List(FRM1_EVP, DBG_EVP); break;
                default: break;
            }
            return;
        case ui::key::F5:
            // Needs a row above to copy from and a row without operator, so F5 cannot overwrite an
            // entry already begun.
            if (row > 1 && DBG_HEU.Text(col::Operator, row).empty()) Copy_Previous_Row(row);
            return;
        case ui::key::Delete:
            // Consumed: the grid would otherwise empty a cell of the row that took the place.
            if (DBG_HEU.IsBlockSelected() || Shift == ui::kShiftMask)
                if (Delete_With_Confirmation()) KeyCode = 0;
            return;
        case ui::key::Down:
            // On the last row, Down opens a new one: the cursor goes to the notes and Enter is
            // sent, because the Return case adds a row only from there. A last row without
            // operator lets the key through.
            if (row >= 1 && row == DBG_HEU.MaxRows() && !DBG_HEU.Text(col::Operator, row).empty()) {
                KeyCode = 0;
                DBG_HEU.SetActiveCell(col::Notes, row);
                core::Send_Keys("{ENTER}");
            }
            return;
        case ui::key::Return: {
            // Consumed: the typing is taken (its checks run) and the cursor stays.
            KeyCode = 0;
            DBG_HEU.SetEditMode(false);
            // No move follows Return, so a refusal raised by taking the typing would otherwise
            // hold back the next, unrelated move.
            number_refused_ = false;
            if (DBG_HEU.ActiveCol() != col::Notes || row != DBG_HEU.MaxRows()) return;
            // Hidden rows at the end are passed over: the last row the user can see decides. If it
            // has no operator, it is itself the blank row and no second one is added.
            int last = DBG_HEU.MaxRows();
            while (last >= 1 && DBG_HEU.IsRowHidden(last)) --last;
            if (last >= 1 && !DBG_HEU.Text(col::Operator, last).empty()) {
                DBG_HEU.SetMaxRows(DBG_HEU.MaxRows() + 1);
                DBG_HEU.SetRow(DBG_HEU.MaxRows());
            }
            return;
        }
        default:
            return;
    }
}

void FHEU::Copy_Previous_Row(int row) {
    // Notes are left out, as are the client and job details, which Fill_Details supplies when the
    // cursor leaves a cell of the row. Name and label are copied to save a look-up.
    for (int c : {col::Operator, col::Section, col::Number, col::Done, col::Event, col::Name, col::Section_Label})
        DBG_HEU.SetText(c, row, DBG_HEU.Text(c, row - 1));
    // Planned hours are not taken over from the row above: the copy starts at 0, with the date now
    // shown.
    DBG_HEU.SetText(col::Planned, row, "0");
    DBG_HEU.SetText(col::Date, row, CTX_Date.Text());
    DBG_HEU.SetActiveCell(col::Operator, row);
    Mark_Row_Changed(row);
}

// True when the key was used (asked, whatever the answer).
bool FHEU::Delete_With_Confirmation() {
    const int row = DBG_HEU.ActiveRow();
    if (row < 1) return false;
    // Reached with Shift+Delete and no block. The row is selected first, so the user sees which
    // one the question is about. If its leftmost visible cell is empty, false is returned and the
    // key goes on to the grid.
    if (!DBG_HEU.IsBlockSelected()) {
        const int first = DBG_HEU.LeftCol();
        if (DBG_HEU.Text(first, row).empty()) return false;
        DBG_HEU.SetCol(first);
        DBG_HEU.SetCol2(DBG_HEU.MaxCols());
        DBG_HEU.SetRow(row);
        DBG_HEU.SetRow2(row);
        DBG_HEU.SetAction(ui::action::SelectBlock);
    }
    // A refusal counts as handled, so the key is consumed and no cell is emptied; the block stays
    // selected.
    if (app().MsgBox(core::TRAD("Confirmez-vous la suppression?"), ui::vbYesNo) != ui::vbYes) return true;
    try {
        // Set again because DeleteRow acts on the current row, and the block may have been
        // selected by a click that left another one current.
        DBG_HEU.SetRow(row);
        DBG_HEU.SetAction(ui::action::DeleteRow);
    } catch (const db::Error& e) {
        app().MsgBox(std::to_string(e.Number()) + core::TRAD(" : Une erreur a pu se produire sur le fichier des heures (A VERIFIER)"));
        return true;
    }
    DBG_HEU.SetAction(ui::action::DeselectBlock);
    DBG_HEU.SetMaxRows(DBG_HEU.MaxRows() - 1);
    return true;
}

// ---------------------------------------------------------------------------------------------
// Rows filled from the data source
// ---------------------------------------------------------------------------------------------

void FHEU::DBG_HEU_DataFill(int Col, int Row, int, bool fGetData, bool&) {
    // The look-ups run once per row, when its last cell arrives.
    if (!fGetData || Col != DBG_HEU.MaxCols()) return;
    try {
        core::Declare_State& s = core::Declare();
        const std::string code = DBG_HEU.Text(col::Operator, Row);
        if (Operators_Table.IsOpen() && !code.empty()) {
            std::optional<std::string> read;
            const std::optional<std::string>& name =
                Remembered(memo_ ? &memo_->names : nullptr, code, read, [&]() -> std::optional<std::string> {
                    // Runs once per operator code in a load. An unknown or inactive operator is
                    // remembered as having no name, and its rows keep an empty name column.
                    Operators_Table.Seek("=", {db::Value(code)});
                    s.Main_Db.ReleaseLocks();
                    if (Operators_Table.NoMatch() || !Operators_Table.Get("TOPE_Actif").AsBool()) return std::nullopt;
                    return Text_Of(Operators_Table.Get("TOPE_NomOpe")) + " " + Text_Of(Operators_Table.Get("TOPE_Prenom"));
                });
            if (name) DBG_HEU.SetText(col::Name, Row, *name);
        }
        const std::string section = DBG_HEU.Text(col::Section, Row);
        // The star is what an event writes into the section; it is no code of the section table,
        // so the cell is locked and not looked up.
        if (section == "*") {
            Lock(DBG_HEU, col::Section, Row, true);
        } else if (Sections_Table.IsOpen() && !section.empty()) {
            std::optional<std::string> read;
            const std::optional<std::string>& label =
                Remembered(memo_ ? &memo_->section_labels : nullptr, section, read, [&]() -> std::optional<std::string> {
                    Sections_Table.Seek("=", {db::Value(section)});
                    s.Main_Db.ReleaseLocks();
                    if (Sections_Table.NoMatch()) return std::nullopt;
                    return Text_Of(Sections_Table.Get("TSEC_LibSec"));
                });
            if (label) DBG_HEU.SetText(col::Section_Label, Row, *label);
        }
        const std::string number = DBG_HEU.Text(col::Number, Row);
        // The same lock that Cell_Changed sets when an event is typed, restored here for rows read
        // from the table. Any other number gets its job or order details.
        if (!number.empty() && number.front() == '*') Lock(DBG_HEU, col::Number, Row, true);
        else Fill_Details(Row);
        // With this setting, hours already entered cannot be altered. The test reads row 1, not
        // the row being filled: an operator there shows that the day has entries.
        if (core::App_Vars().Lock_Entered_Times && !DBG_HEU.Text(col::Operator, 1).empty())
            Lock(DBG_HEU, col::Done, Row, true);
    } catch (const db::Error&) {
        // A look-up that fails leaves the display columns empty.
    }
}

}  // namespace hours

// FHEUPLAN: the code checks of the entry grid (Control_Saisie) and its three pick lists. The lists
// read the same data sources as the checks, so that what a list offers is what a check accepts:
// the active operators, the sections, the jobs not in state "S" (orders have no list). Codes are
// looked up as bound values, never written into a criterion.
#include "planning/fheuplan.h"

#include "plan_internal.h"
#include "services/declare.h"
#include "services/trad.h"
#include "ui/ui.h"

namespace planning {

// The job list is read when it is first needed.
void FHEUPLAN::Ensure_Job_List() {
    const core::Declare_State& s = core::Declare();
    if (s.Commercial_Db_Folder.empty() || !DBD_AFF.RecordSource().empty()) return;
    DBD_AFF.SetRecordSource(kJobListSql);
    DBD_AFF.Refresh();
}

bool FHEUPLAN::Control_Saisie(int Col, int, const std::string& Text) {
    core::Declare_State& s = core::Declare();
    try {
        switch (Col) {
        case heup::Operator: {
            if (!DBD_OPE.HasRecordset() || DBD_OPE.Recordset().RecordCount() == 0) {
                app().Beep();
                app().MsgBox(core::TRAD("La table des opérateurs est vide."));
                return true;
            }
            if (Text.empty()) return true;
            if (auto name = Find_Operator(Text)) {
                CTX_NOMOPE.SetText(name->first);
                return true;
            }
            app().Beep();
            CTX_NOMOPE.SetText("");
            DBD_OPE.Recordset().MoveFirst();
            return false;
        }
        case heup::Section: {
            if (!DBD_SEC.HasRecordset() || DBD_SEC.Recordset().RecordCount() == 0) {
                app().Beep();
                app().MsgBox(core::TRAD("La table des sections est vide."));
                return true;
            }
            if (Text.empty()) return false;
            db::Recordset& t = DBD_SEC.Recordset();
            t.Seek("=", {db::Value(Text)});
            s.Main_Db.ReleaseLocks();
            if (!t.NoMatch()) return true;
            app().Beep();
            t.MoveFirst();
            return false;
        }
        case heup::Number: {
            if (Text.empty()) return true;
            if (Text[0] >= 'A' && Text[0] <= 'Z') {
                // Without a commercial product there is no job to look up: the number stays.
                if (s.Commercial_Db_Folder.empty()) return true;
                Ensure_Job_List();
                if (!DBD_AFF.HasRecordset() || DBD_AFF.Recordset().RecordCount() == 0) return false;
                db::Recordset& jobs = DBD_AFF.Recordset();
                jobs.FindFirst("TAFF_NumAff = ?", {db::Value(Text)});
                if (jobs.NoMatch()) {
                    app().Beep();
                    return false;
                }
                const std::string state = Text_Of(jobs.Get("TAFF_Etat"));
                const char* warning = state == "F"   ? "ATTENTION: Cette affaire est déjà facturée."
                                      : state == "V" ? "ATTENTION: Cette affaire est déjà vérifiée."
                                                     : nullptr;
                if (warning && app().MsgBox(core::TRAD(warning), ui::vbOKCancel) != ui::vbOK) return false;
                return true;
            }
            // An order.
            if (s.Main_Db_File.empty() || !Orders_Table.IsOpen()) return false;
            Orders_Table.Seek("=", {db::Value(Text)});
            s.Main_Db.ReleaseLocks();
            if (!Orders_Table.NoMatch()) return true;
            app().Beep();
            return false;
        }
        default:
            return true;
        }
    } catch (const std::exception& e) {
        // The message, and the code is refused: nothing unchecked is stored.
        app().MsgBox(Error_Text("Fonction Control_Saisie   Erreur : ", e));
        return false;
    }
}

void FHEUPLAN::List_Pick(ui::Grid& list) {
    const int pick = list.ActiveRow();
    const std::string code = pick >= 1 ? Trimmed(list.Text(1, pick)) : std::string();
    const int row = DBG_HEUP.ActiveRow();
    const bool write = !code.empty() && row >= 1 && Writes();
    if (write) {
        if (&list == &DBG_OPE) {
            DBG_HEUP.SetText(heup::Operator, row, code);
            DBG_HEUP.SetText(heup::Operator_Name, row, list.Text(2, pick) + " " + list.Text(3, pick));
        } else if (&list == &DBG_SEC) {
            DBG_HEUP.SetText(heup::Section, row, code);
            DBG_HEUP.SetText(heup::Section_Label, row, list.Text(2, pick));
        } else {
            DBG_HEUP.SetText(heup::Number, row, code);
        }
        Mark_Row(row);
    }
    ui::Frame& frame = &list == &DBG_OPE ? FRM1_OPE : &list == &DBG_SEC ? FRM1_SEC : FRM1_AFF;
    // The operator and section lists stay open on an empty line; the job list closes always.
    if (write || &list == &DBG_AFF) {
        Hide_Frame(frame);
        DBG_HEUP.SetFocus();
    }
}

void FHEUPLAN::List_KeyDown(ui::Grid& list, int& KeyCode) {
    if (KeyCode == ui::key::Return) {
        KeyCode = 0;
        List_Pick(list);
    } else if (KeyCode == ui::key::Escape) {
        KeyCode = 0;
        DBG_HEUP.SetFocus();
        Hide_Frame(&list == &DBG_OPE ? FRM1_OPE : &list == &DBG_SEC ? FRM1_SEC : FRM1_AFF);
    }
}

}  // namespace planning

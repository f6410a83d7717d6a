/*
 * Turns a user's selection into a WHERE clause with bound values and a readable summary, then
 * copies the matching time rows into TMP_HTMPS and adds the routing hours to them.
 * Build_History_Criteria comes first, and its joinOrders and joinEvents flags tell Fill_History
 * which extra table to join. Its withCommercial argument must agree with whether Fill_History gets
 * a commercial path, because the TAFF alias exists only with that base. Compute_Routing_Hours runs
 * inside the transaction of Fill_History, so rows and hours appear together or not at all.
 */
#include "reports/history.h"

#include "text/utf8.h"

#include <map>

namespace reports {

namespace {

// Characters, not bytes: a UTF-8 sequence is never cut.
std::string Left(const std::string& s, size_t n) { return std::string(utf8::Left(s, n)); }

}  // namespace

History_Criteria Build_History_Criteria(const History_Selection& s, bool withCommercial) {
    History_Criteria c;
    std::vector<std::string> conds;
    // Condition and value are added as a pair, so the n-th question mark in the clause receives
    // the n-th value. A condition with no placeholder, or with two, would shift all that follow.
    auto add = [&](std::string cond, db::Value v) {
        conds.push_back(std::move(cond));
        c.values.push_back(std::move(v));
    };
    if (s.start) add("THEU.THEU_Date >= ?", s.start->DayOnly());
    // The bound is the following day, exclusive, so rows with a time of day on the last date still
    // count: an end of 31/03 becomes "before 01/04".
    if (s.end) add("THEU.THEU_Date < ?", s.end->DayOnly().AddDays(1));
    if (s.operatorCode) {
        add("THEU.THEU_CodOpe = ?", *s.operatorCode);
        c.text += "       Opérateur: " + s.operatorText;
    }
    if (s.sectionCode) {
        add("THEU.THEU_CodSec = ?", *s.sectionCode);
        c.text += "       Section: " + s.sectionText;
    }
    // Gives "name(code)" when the list knows the code, otherwise the code itself, cut to that many
    // characters; a cut of 0 leaves it whole.
    auto label = [&](const std::string& code, size_t cut) {
        for (const auto& [c1, c2] : s.list)
            if (c1 == code) return c2 + "(" + code + ")";
        return cut ? Left(code, cut) : code;
    };
    // The flags follow the option even when no value was given. The TOFA condition below depends
    // on the first one, since only that join brings the alias into the query.
    c.joinOrders = s.option == Option_Standard_Job;
    c.joinEvents = s.option == Option_Event;
    if (!s.value.empty()) {
        switch (s.option) {
        case Option_Standard_Job:
            add("Left(TOFA.TOFA_IMPUT, 5) = ?", Left(s.value, 5));
            c.text += "       Affaire: " + Left(s.value, 5);
            break;
        case Option_Order:
            add("Trim(THEU.THEU_NumAff) = ?", Left(s.value, 6));
            c.text += "       OF n° " + Left(s.value, 6);
            break;
        case Option_Job:
            add("Left(THEU.THEU_NumAff, 5) = ?", Left(s.value, 5));
            c.text += "       Affaire: " + Left(s.value, 5);
            break;
        case Option_Works_Type:
            // Without the commercial base there is no TAFF to test, so the other branch uses a
            // condition that is false for every row yet still consumes one value, keeping
            // placeholders and values in step.
            if (withCommercial) add("TAFF.TAFF_TypTrav = ?", s.value);
            else add("1 = 0 AND ? IS NULL", s.value);  // no job can match without the jobs' base
            c.text += "       Type de travaux: " + label(s.value, 0);
            break;
        case Option_Event:
            add("THEU.THEU_EvenPaye = ?", Left(s.value, 4));
            c.text += "       Evènement: " + label(s.value, 4);
            break;
        default: break;
        }
    }
    // No condition at all leaves the clause empty, and the whole of THEU is then selected.
    for (size_t i = 0; i < conds.size(); ++i) c.where += (i ? " AND " : "WHERE ") + conds[i];
    return c;
}

long Fill_History(db::Database& scratch, const std::string& productionPath, const std::string& commercialPath,
                  const History_Criteria& criteria) {
    std::string prod = scratch.Attach(productionPath);
    std::string comm = commercialPath.empty() ? std::string() : scratch.Attach(commercialPath);
    // Declared ahead of the transaction, so on every way out the commit or rollback is over before
    // the bases are detached. Errors are swallowed because a destructor that throws during
    // unwinding ends the program.
    struct Detach {
        db::Database& d;
        std::string a, b;
        ~Detach() {
            try {
                if (!b.empty()) d.Detach(b);
                d.Detach(a);
            } catch (...) {
            }
        }
    } detach{scratch, prod, comm};
    std::string from = "[" + prod + "].THEU AS THEU LEFT JOIN [" + prod + "].TOPE AS TOPE ON THEU.THEU_CodOpe = TOPE.TOPE_CodOpe";
    // Four Nulls stand in for the four TAFF columns, so the SELECT list still matches the fourteen
    // columns of the INSERT.
    std::string jobFields = "Null, Null, Null, Null";
    if (!comm.empty()) {
        from = "(" + from + ") LEFT JOIN [" + comm + "].TAFF AS TAFF ON Trim(THEU.THEU_NumAff) = TAFF.TAFF_NumAff";
        jobFields = "TAFF.TAFF_TypTrav, TAFF.TAFF_CM, TAFF.TAFF_Cal, TAFF.TAFF_CODCLI";
    }
    if (criteria.joinOrders)
        from = "(" + from + ") LEFT JOIN [" + prod + "].TOFA AS TOFA ON Trim(THEU.THEU_NumAff) = TOFA.TOFA_NumOF";
    else if (criteria.joinEvents)
        from = "(" + from + ") LEFT JOIN [" + prod + "].TEVP AS TEVP ON THEU.THEU_EvenPaye = TEVP.TEVP_Code";
    // DISTINCT works on the selected columns only: two time rows equal in all of them are stored
    // as one.
    std::string sql =
        "INSERT INTO TMP_HTMPS (THEU_Date, THEU_NumAff, THEU_CodSec, THEU_NbrHPlan, THEU_NbrHRea, THEU_EvenPaye, "
        "THEU_Notes, THEU_CodOpe, TOPE_NomOpe, TOPE_Prenom, TAFF_TypTrav, TAFF_CM, TAFF_Cal, TAFF_CODCLI) "
        "SELECT DISTINCT THEU.THEU_Date, THEU.THEU_NumAff, THEU.THEU_CodSec, THEU.THEU_NbrHPlan, THEU.THEU_NbrHRea, "
        "THEU.THEU_EvenPaye, THEU.THEU_Notes, THEU.THEU_CodOpe, TOPE.TOPE_NomOpe, TOPE.TOPE_Prenom, " +
        jobFields + " FROM " + from + " " + criteria.where;
    // Opened before the transaction starts, so a failure here leaves TMP_HTMPS as it was.
    db::Database production = db::Database::Open(productionPath, db::OpenOptions{.readOnly = true});
    long rows = 0;
    scratch.BeginTrans();
    try {
        scratch.Execute("DELETE FROM TMP_HTMPS");
        rows = scratch.Execute(sql, criteria.values);
        Compute_Routing_Hours(scratch, production);
        scratch.CommitTrans();
    } catch (...) {
        scratch.Rollback();
        throw;
    }
    return rows;
}

void Compute_Routing_Hours(db::Database& scratch, db::Database& production) {
    db::Recordset orders = production.OpenRecordset("TOFA", db::RecordsetType::Table);
    orders.SetIndex("PrimaryKey");
    struct Result {
        bool found = false;
        db::Value article, quantity, hours;
    };
    // Misses are kept too, as a result with found left false, so an unknown order is sought once
    // per section rather than once per row.
    std::map<std::pair<std::string, std::string>, Result> done;  // (number as stored, section)
    // An empty optional records that the article has no routing line for that section, which
    // differs from a pair not looked up yet.
    std::map<std::pair<std::string, std::string>, std::optional<double>> lines;  // (article, section) → unit time
    // The rows in the order they were written: the result of a row depends on its order and section
    // alone, so the order of the walk changes nothing.
    db::Recordset rows = scratch.OpenRecordset(
        "SELECT THEU_NumAff, THEU_CodSec, TMP_CODART, TMP_QTEOF, TMP_NBRHGAMME FROM TMP_HTMPS", db::RecordsetType::Dynaset);
    for (; !rows.EOF(); rows.MoveNext()) {
        std::string number = rows.Get(0).AsText(), section = rows.Get(1).AsText();
        auto [it, fresh] = done.try_emplace({number, section});
        Result& r = it->second;
        if (fresh) {
            orders.Seek("=", {number});
            production.ReleaseLocks();
            if (!orders.NoMatch()) {
                db::Value article = orders.Get("TOFA_CodArt"), quantity = orders.Get("TOFA_Qte");
                if (!article.IsNull() && !quantity.IsNull()) {
                    auto key = std::make_pair(article.AsText(), section);
                    auto line = lines.find(key);
                    if (line == lines.end()) {
                        db::Recordset g = production.OpenRecordset(
                            "SELECT TGAM_TmpPie FROM TGAM WHERE TGAM_CodArt = ? AND TGAM_CodSec = ?",
                            db::RecordsetType::Snapshot, {key.first, key.second}, db::RecordsetOptions{.readOnly = true});
                        std::optional<double> unit;
                        // If several routing lines match, the first one returned supplies the unit
                        // time.
                        if (!g.EOF()) unit = g.Get(0).AsDouble();
                        line = lines.emplace(key, unit).first;
                    }
                    if (line->second) {
                        r.found = true;
                        r.article = article;
                        r.quantity = quantity.AsDouble();
                        r.hours = *line->second * quantity.AsDouble();
                    }
                }
            }
        }
        if (!r.found) continue;
        rows.Edit();
        rows.Set(2, r.article);
        rows.Set(3, r.quantity);
        rows.Set(4, r.hours);
        rows.Update();
    }
}

}  // namespace reports

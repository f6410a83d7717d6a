/*
 * Looks up jobs, orders and job states in recordsets that the caller has opened. Each search moves
 * the current row of the recordset it is given, releases the locks, and only then tests NoMatch
 * and reads the fields. Job and order fields are copied into plain structs, so a result stays
 * valid after the next look-up.
 */
#include "record/sibling_tables.h"

namespace record {

namespace {

std::string Text_Of(const db::Value& v) { return v.IsNull() ? std::string() : v.AsText(); }

}  // namespace

std::optional<Job_Row> Find_Job(db::Database& database, db::Recordset& jobs, std::string_view number) {
    jobs.Seek("=", {db::Value(number)});
    database.ReleaseLocks();
    if (jobs.NoMatch()) return std::nullopt;
    Job_Row j;
    j.number = Text_Of(jobs.Get("TAFF_NumAff"));
    j.client = Text_Of(jobs.Get("TAFF_NomClient"));
    j.state = Text_Of(jobs.Get("TAFF_Etat"));
    const db::Value q = jobs.Get("TAFF_QTE");
    j.vehicles = q.IsNull() ? 0 : q.AsInt();
    // These three columns are read only when the table has them; a missing one leaves an empty
    // string, just as a Null does. The fields above are read by name without that check.
    if (const int i = jobs.FieldIndex("TAFF_SITE"); i >= 0) j.site = Text_Of(jobs.Get(i));
    if (const int i = jobs.FieldIndex("TAFF_CM"); i >= 0) j.counter_mark = Text_Of(jobs.Get(i));
    if (const int i = jobs.FieldIndex("TAFF_LibOpe"); i >= 0) j.work = Text_Of(jobs.Get(i));
    return j;
}

std::optional<Job_Row> Find_Listed_Job(db::Database& database, db::Recordset& jobs, std::string_view number) {
    std::optional<Job_Row> j = Find_Job(database, jobs, number);
    // The state is compared exactly as stored, with no trimming or change of case.
    if (j && j->state == "S") return std::nullopt;
    return j;
}

std::optional<Order_Row> Find_Order(db::Database& database, db::Recordset& orders, std::string_view number) {
    orders.Seek("=", {db::Value(number)});
    database.ReleaseLocks();
    if (orders.NoMatch()) return std::nullopt;
    Order_Row o;
    o.number = Text_Of(orders.Get("TOFA_NumOF"));
    o.standard_job = Text_Of(orders.Get("TOFA_IMPUT"));
    if (const int i = orders.FieldIndex("TOFA_CodArt"); i >= 0) o.article = Text_Of(orders.Get(i));
    return o;
}

bool State_Blocked(db::Database& database, db::Recordset& states, std::string_view state) {
    states.FindFirst("TETAT_CODE = ?", {db::Value(state)});
    database.ReleaseLocks();
    if (states.NoMatch()) return false;
    const db::Value b = states.Get("TETAT_Bloque_Palusk");
    // A row whose flag is Null does not block booking, the same answer as for an unknown code.
    return !b.IsNull() && b.AsBool();
}

}  // namespace record

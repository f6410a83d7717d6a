// The hours history print: the selection of FIMPHTPS made into conditions with bound values and a
// criteria text, TMP_HTMPS filled from the hours, and the routing hours of the order rows.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "db/db.h"

namespace reports {

// Kinds of imputation, as the option buttons number them.
enum History_Option { Option_Order = 0, Option_Standard_Job = 1, Option_Job = 2, Option_None = 3, Option_Event = 4,
                      Option_Works_Type = 5 };

struct History_Selection {
    std::optional<db::Date> start, end;
    std::optional<std::string> operatorCode;  // the chosen row's code; none: no operator condition
    std::string operatorText;                 // the list box's text, for the criteria text
    std::optional<std::string> sectionCode;
    std::string sectionText;
    int option = Option_None;
    std::string value;  // the option's value box
    std::vector<std::pair<std::string, std::string>> list;  // col1, col2 of the choice list
};

struct History_Criteria {
    std::string where;              // "" or "WHERE ..." with "?" for each value
    std::vector<db::Value> values;
    bool joinOrders = false;        // option 1: TOFA joined
    bool joinEvents = false;        // option 4: TEVP joined
    std::string text;               // the criteria text of the report (not translated)
};
History_Criteria Build_History_Criteria(const History_Selection& s, bool withCommercial);

// Empties TMP_HTMPS of the scratch database and fills it from THEU (and TOPE, TAFF when the
// commercial database is given, TOFA or TEVP as the criteria ask), then adds the routing hours,
// all in one transaction. Returns the number of rows.
long Fill_History(db::Database& scratch, const std::string& productionPath, const std::string& commercialPath,
                  const History_Criteria& criteria);

// The routing hours of the order rows of TMP_HTMPS: the first routing line of the order's article
// on the row's section, times the order's quantity. An order without article or quantity, or an
// article without a line on that section, leaves the three fields Null.
void Compute_Routing_Hours(db::Database& scratch, db::Database& production);

}  // namespace reports

// The terminal beside the office program, for the tests that need another process:
//   hours_peer close FILE OPERATOR NUMBER SECTION YYYY-MM-DD HH:MM HH:MM
// closes the operation in progress of the operator (its TPALUSK row, started that day at the first
// time) at the second time, as the terminal does. Exit status 0 when it was booked; the reason is
// printed otherwise.
#include "record/operation_close.h"

#include <iostream>
#include <string>

namespace {

db::Date Time_Of(const std::string& hhmm) { return db::Date::FromTime(std::stoi(hhmm.substr(0, 2)), std::stoi(hhmm.substr(3, 2)), 0); }

int Run(int argc, char** argv) {
    if (argc != 9 || std::string(argv[1]) != "close") return 2;
    const std::string file = argv[2];
    const db::Date day = *db::Date::ParseIso(argv[6]);
    const db::Date start = Time_Of(argv[7]), end = Time_Of(argv[8]);
    auto main = db::Database::Open(file);
    const record::Operation_Key key{argv[3], argv[4], argv[5], day, start};
    const record::Close_Result r = record::Close_Operation(main, key, db::Date{day.days, end.seconds});
    if (r.status != record::Close_Result::Status::Booked) {
        std::cerr << "hours_peer: " << r.message << std::endl;
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        return Run(argc, argv);
    } catch (const db::Error& e) {
        std::cerr << "hours_peer: " << e.what() << std::endl;
        return 1;
    }
}

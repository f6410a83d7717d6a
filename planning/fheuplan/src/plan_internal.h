// What the files of FHEUPLAN share besides the class.
#pragma once

#include "db/db.h"

#include <exception>
#include <string>

namespace planning {

// A failure's message: the label, the error number, three blanks and the description.
std::string Error_Text(const std::string& label, const std::exception& e);

// A field's text, "" for Null.
inline std::string Text_Of(const db::Value& v) { return v.IsNull() ? std::string() : v.AsText(); }
// A field's number, 0 for Null.
inline double Number_Of(const db::Value& v) { return v.IsNull() ? 0.0 : v.AsDouble(); }

inline std::string Trimmed(const std::string& s) {
    const std::size_t b = s.find_first_not_of(' ');
    if (b == std::string::npos) return {};
    return s.substr(b, s.find_last_not_of(' ') - b + 1);
}

}  // namespace planning

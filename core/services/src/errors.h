// The number and description of a failure, as the messages show them.
#pragma once

#include "db/db.h"
#include "services/helpers.h"

#include <exception>
#include <string>

namespace core::detail {

inline int Err_Number(const std::exception& e) {
    if (auto* d = dynamic_cast<const db::Error*>(&e)) return d->Number();
    if (auto* r = dynamic_cast<const Runtime_Error*>(&e)) return r->Number();
    return 0;
}

inline std::string Err_Description(const std::exception& e) {
    if (auto* d = dynamic_cast<const db::Error*>(&e)) return d->Description();
    return e.what();
}

}  // namespace core::detail

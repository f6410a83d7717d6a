// db::Error's constructor, for as long as the database layer's library is not built.
#include "jet_db.h"

namespace db {
Error::Error(int number, std::string description)
    : std::runtime_error(std::to_string(number) + " " + description),
      number_(number),
      description_(std::move(description)) {}
}  // namespace db

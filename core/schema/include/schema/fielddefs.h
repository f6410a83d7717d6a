// Short builders for field and index definitions, shared by the schema tables.
#pragma once

#include <db/db.h>

#include <string>
#include <utility>
#include <vector>

namespace schema::build {

// Text(n), Null allowed, "" refused.
inline db::FieldDef Text(std::string name, int size) {
    // Required and zero-length settings keep the FieldDef defaults; the other text builders start
    // from this one and change just what differs.
    db::FieldDef f;
    f.name = std::move(name);
    f.type = db::FieldType::Text;
    f.size = size;
    return f;
}
// Text(n), Null and "" allowed.
inline db::FieldDef TextZL(std::string name, int size) {
    auto f = Text(std::move(name), size);
    f.allowZeroLength = true;
    return f;
}
// Text(n) that must hold a value.
inline db::FieldDef TextReq(std::string name, int size) {
    auto f = Text(std::move(name), size);
    f.required = true;
    return f;
}
// Text(n) with a default, "" allowed.
inline db::FieldDef TextDef(std::string name, int size, std::string def) {
    // Built on TextZL because the default may itself be "", which a plain Text field would refuse.
    auto f = TextZL(std::move(name), size);
    f.defaultValue = db::Value(std::move(def));
    return f;
}
// Takes no size, and accepts "" as TextZL does.
inline db::FieldDef Memo(std::string name) {
    db::FieldDef f;
    f.name = std::move(name);
    f.type = db::FieldType::Memo;
    f.allowZeroLength = true;
    return f;
}
// For types that need no size; unless required is passed, the field may stay Null.
inline db::FieldDef Of(std::string name, db::FieldType type, bool required = false) {
    db::FieldDef f;
    f.name = std::move(name);
    f.type = type;
    f.required = required;
    return f;
}
inline db::FieldDef Date(std::string name, bool required = false) {
    return Of(std::move(name), db::FieldType::Date, required);
}
inline db::FieldDef Double(std::string name) { return Of(std::move(name), db::FieldType::Double); }
inline db::FieldDef Integer(std::string name, bool required = false) {
    return Of(std::move(name), db::FieldType::Integer, required);
}
inline db::FieldDef Long(std::string name, bool required = false) {
    return Of(std::move(name), db::FieldType::Long, required);
}
// The default has to be given, so each table states what a new row holds.
inline db::FieldDef YesNo(std::string name, bool def) {
    auto f = Of(std::move(name), db::FieldType::Boolean);
    f.defaultValue = db::Value(def);
    return f;
}
// A counter does not make a key by itself: the table must also list it in PrimaryKey.
inline db::FieldDef AutoNumber(std::string name) {
    auto f = Of(std::move(name), db::FieldType::Long);
    f.autoIncrement = true;
    return f;
}

// The two flags are primary and unique, in that order. The fixed name suits a table's single
// primary key.
inline db::IndexDef PrimaryKey(std::vector<std::string> fields) {
    return db::IndexDef{"PrimaryKey", std::move(fields), true, true};
}
// Never primary; duplicates are accepted unless unique is passed.
inline db::IndexDef Index(std::string name, std::vector<std::string> fields, bool unique = false) {
    return db::IndexDef{std::move(name), std::move(fields), false, unique};
}

}  // namespace schema::build

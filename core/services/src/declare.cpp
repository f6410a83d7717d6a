/*
 * Owns the process-wide state and the host callbacks, and translates product codes into the state
 * fields that hold a product's folder, file and database. Other code reaches the state through an
 * accessor that builds it on demand, so no explicit start-up call is needed.
 */
#include "services/declare.h"

#include "services/host.h"
#include "korvsys/process.h"

#include <iostream>
#include <memory>

namespace core {

namespace {

// Created on first use and never destroyed: open databases are simply released when the
// process ends, whatever order the other statics go in.
std::unique_ptr<Declare_State>& State() {
    static auto* state = new std::unique_ptr<Declare_State>(std::make_unique<Declare_State>());
    return *state;
}

}  // namespace

// The holder can be empty after End_Declare, in which case a fresh state is built here. A
// reference obtained before a reset or an end must not be kept, since the object behind it is
// destroyed.
Declare_State& Declare() {
    std::unique_ptr<Declare_State>& state = State();
    if (!state) state = std::make_unique<Declare_State>();
    return *state;
}

void Reset_Declare() { State() = std::make_unique<Declare_State>(); }

void End_Declare() { State().reset(); }

// The pointers refer to fields inside `s` and live as long as it does. An unknown code gives three
// nulls, which callers must test.
Product_Location Product(Declare_State& s, std::int16_t code) {
    switch (code) {
        case Code_Stock: return {&s.Stock_Db_Folder, &s.Stock_Db_File, &s.Stock_Db};
        case Code_Commercial: return {&s.Commercial_Db_Folder, &s.Commercial_Db_File, &s.Commercial_Db};
        case Code_Main:
        case Code_Korvatel: return {&s.Main_Db_Folder, &s.Main_Db_File, &s.Main_Db};
        case Code_Prices: return {&s.Prices_Db_Folder, &s.Prices_Db_File, &s.Prices_Db};
        case Code_Purchasing: return {&s.Purchasing_Db_Folder, &s.Purchasing_Db_File, &s.Purchasing_Db};
        case Code_Seven: return {&s.Code7_Db_Folder, &s.Code7_Db_File, &s.Code7_Db};
        default: return {nullptr, nullptr, nullptr};
    }
}

// Code_First_Needed stands for the first entry of Needed_Codes; a code without a product falls
// back to Main_Db.
db::Database& App_Db(Declare_State& s) {
    std::int16_t code = s.App_Code == Code_First_Needed ? s.Needed_Codes[0] : s.App_Code;
    Product_Location p = Product(s, code);
    return p.database ? *p.database : s.Main_Db;
}

Host_Services& Host() {
    static auto* host = new Host_Services();
    return *host;
}

void Msg_Box(const std::string& text, const std::string& title) {
    Host_Services& h = Host();
    const std::string& shownTitle = title.empty() ? h.Program_Name : title;
    if (h.Message) h.Message(text, shownTitle);
    else std::cerr << shownTitle << ": " << text << '\n';
}

// The host's callback runs first; if it returns, or none is set, control still goes on to ExitNow.
void End_Program(int status) {
    if (Host().End) Host().End(status);
    sys::ExitNow(status);
}

}  // namespace core

// Every description the window layer gives with its errors, in French, in one table (messages.cpp)
// beside the error number each failure carries. A description is a text with %1, %2 ... standing
// for the names and values of the case.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace ui::detail {

enum class Msg {
    // Windows and the application
    NoApplication,
    UnknownControlKind,
    ContainerNotDeclared,
    NoSuchControl,
    Unloaded,
    AlreadyShown,
    NoDialogsForPopupMenu,
    NoDialogsForMessage,
    NoDialogsForInputBox,
    NoModalLoop,
    // Properties of the controls
    BadValue,
    BadIndex,
    TextReadOnly,
    DeviceUnavailable,
    PathNotFound,
    // Printing
    PrinterError,
    PrintCancelled,
    // Data-bound controls (the database layer's numbers)
    NoRecordset,
    NoOpenDatabase,
    NoDatabaseNamed,
    TypeMismatch,
    UnknownField,
    NoCurrentRecord,
    EntryNotSaved,
    // Grids
    OutOfRange,
};

// The description of a message, each %n replaced by the n-th value given.
std::string Describe(Msg m, std::initializer_list<std::string_view> values = {});

// The error number a message is given with.
int NumberOf(Msg m);

// Throws ui::Error with the message's number and description.
[[noreturn]] void Raise(Msg m, std::initializer_list<std::string_view> values = {});

// Throws db::Error: what the data-bound controls report as the database layer would.
[[noreturn]] void RaiseData(Msg m, std::initializer_list<std::string_view> values = {});

}  // namespace ui::detail

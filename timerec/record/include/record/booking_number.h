// Booking numbers (THEU_NumAff, TPALUSK.AFFOF): what a number is, told once for every reader and
// writer. A stored number is told by its first character ("*" payroll event, a digit an order,
// anything else a job); a number typed at the terminal by its length once trimmed.
#pragma once

#include <string>
#include <string_view>

namespace record {

// What a stored booking number is.
enum class Booking_Kind {
    None,   // empty number
    Event,  // "*" followed by a payroll-event code; section "*"
    Order,  // first character "0" to "9": a manufacturing order of TOFA
    Job,    // anything else: a job of TAFF, possibly with a vehicle suffix
};

// The kind of a stored number, by its first character (blanks around it ignored).
Booking_Kind Kind_Of_Number(std::string_view number);

// A number as typed into the terminal's number box, classified before any look-up.
enum class Typed_Kind {
    Empty,        // nothing typed
    Event,        // 1 to 4 characters: a payroll-event code (a leading "*" is part of it)
    Job,          // 5 characters beginning with "A" to "Z"
    Not_A_Job,    // 5 characters not beginning with a letter: "Saisir un n° d'affaire"
    Order,        // 6 characters: a manufacturing order
    Job_Vehicle,  // 8 characters: one vehicle of a multi-vehicle job (first 5 = the job)
    Wrong_Length, // 7 characters, or more than 8: "Saisie incorrecte"
};

struct Typed_Number {
    Typed_Kind kind = Typed_Kind::Empty;
    std::string text;    // trimmed and in capitals
    std::string lookup;  // the key to look up: event code, job number (5), order number
    std::string stored;  // what the operation row stores: "*" + code for an event, else text
};

// Trims blanks, puts the text in capitals and tells what it is by its length alone: a "*" typed
// in front counts as a character like any other ("*CP" is looked up as the event code "*CP").
Typed_Number Classify_Typed_Number(std::string_view typed);

// A code typed or stored: blanks around it removed, in capitals (operator, section, number).
std::string Normal_Code(std::string_view code);

}  // namespace record

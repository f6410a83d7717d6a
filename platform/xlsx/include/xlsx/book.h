// A workbook of one sheet held in memory until it is saved: cells written in any order, numbers
// or texts, each with a format (font, bold, number pattern, borders, a solid fill); column widths
// and formats, which cells written later take; defined names. Books are made from our workbook
// templates, INI-like text files:
//
//   [Sheet]
//   Name = Plan de charge
//   [Columns]                      ; column or range = width[, format options]
//   A = 10, bold
//   G:CZ = 6, pattern="0.00", border=1
//   [Cells]                        ; A1 reference = "text" or number[, format options]
//   A1 = "Plan de charge des affaires", font="Arial,14", bold
//   [Names]                        ; name = A1 reference
//   SEMAINES = G2
//
// Format options: font="name,size", bold, pattern="0.00", border=N (a thin frame when 1),
// fill=0xBBGGRR (a solid fill, the system's blue-green-red order).
// Saving writes the file whole or not at all; failures carry a French description.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace xlsx {

class Error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct Format {
    std::string font;  // "" the default
    double size = 0;   // 0 the default
    bool bold = false;
    std::string pattern;
    int border = 0;
    std::optional<std::uint32_t> fill;  // 0xBBGGRR
    friend bool operator==(const Format&, const Format&) = default;
};

// A cell by row and column, both from 1.
struct Ref {
    int row = 0, col = 0;
    friend auto operator<=>(const Ref&, const Ref&) = default;
};
// "G2" -> {2, 7}; nullopt for anything else.
std::optional<Ref> Parse_Ref(std::string_view a1);
// 7 -> "G".
std::string Column_Name(int col);

class Book {
public:
    const std::string& Sheet_Name() const { return sheet_; }
    void Set_Sheet_Name(std::string name) { sheet_ = std::move(name); }

    // A value replaces the cell's value and keeps its format; a new cell takes its column's.
    void Set_Number(int row, int col, double value);
    void Set_Text(int row, int col, std::string text);
    void Set_Format(int row, int col, const Format& f);
    // A solid fill on the cell, after its value (the cell is made when it has none).
    void Set_Fill(int row, int col, std::uint32_t bgr);
    void Set_Columns(int first, int last, double width, const std::optional<Format>& f);
    void Define_Name(const std::string& name, Ref at);
    std::optional<Ref> Name(const std::string& name) const;

    struct Cell {
        bool number = false;
        double value = 0;
        std::string text;
        bool hasValue = false;
        Format format;
    };
    const Cell* Get(int row, int col) const;

    // Writes the file, replacing it when it exists: written beside under another name, then renamed.
    void Save(const std::filesystem::path& file) const;
    // Saves as folder/<stem><n><extension>, n the smallest from 1 whose file does not exist, the
    // name reserved by exclusive creation: an earlier file is never overwritten. Returns the path.
    std::filesystem::path Save_New(const std::filesystem::path& folder, const std::string& stem,
                                   const std::string& extension) const;

    // Reads a workbook template. Throws Error naming the file and the line.
    static Book Load_Template(const std::filesystem::path& file);
    static Book Parse_Template(std::string_view text, const std::string& fileName);

private:
    struct Columns {
        int first, last;
        double width;
        std::optional<Format> format;
    };
    Cell& Make(int row, int col);
    void Write_To(const std::filesystem::path& file) const;

    std::string sheet_ = "Feuil1";
    std::map<Ref, Cell> cells_;
    std::vector<Columns> columns_;
    std::map<std::string, Ref> names_;
};

}  // namespace xlsx

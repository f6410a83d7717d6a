// libxlsxwriter, loaded the first time a workbook is written: the programs are not linked with it
// (nor with the zip and crypto libraries it brings), so that a start-up that writes no workbook
// does not pay for loading them. Its types and constants come from its header as usual; its
// functions are called through Lxw().
#pragma once

#include <xlsxwriter.h>

#include <string>

namespace xlsx::detail {

struct Lxw_Api {
#define KORV_LXW_FUNCTIONS(X)                                                                              \
    X(workbook_new) X(workbook_new_opt) X(workbook_close) X(workbook_add_format) X(workbook_add_worksheet) \
    X(workbook_define_name) X(worksheet_write_string) X(worksheet_write_number) X(worksheet_write_boolean) \
    X(worksheet_write_blank) X(worksheet_set_column) X(format_set_num_format) X(format_set_bold)           \
    X(format_set_pattern) X(format_set_font_size) X(format_set_font_name) X(format_set_border)             \
    X(format_set_bg_color) X(lxw_strerror)
#define KORV_LXW_MEMBER(name) decltype(&::name) name = nullptr;
    KORV_LXW_FUNCTIONS(KORV_LXW_MEMBER)
#undef KORV_LXW_MEMBER
};

// The functions, the library loaded at the first call. Null when it cannot be loaded, with why in
// *why (French).
const Lxw_Api* Lxw(std::string* why = nullptr);

}  // namespace xlsx::detail

// Where the fields of bimix_error lie in the module's memory, for a host that
// reads the record the library fills (the page's script): the record's size,
// then the offset of each field in the order of bimix.h; and likewise the
// fields of bimix_table_options, which such a host fills.
#include <cstddef>
#include <cstdint>

#include "bimix.h"

namespace {

constexpr uint32_t ErrorLayout[] = {
    sizeof(bimix_error),
    offsetof(bimix_error, kind),
    offsetof(bimix_error, number),
    offsetof(bimix_error, operation),
    offsetof(bimix_error, ending),
    offsetof(bimix_error, file),
    offsetof(bimix_error, sample),
    offsetof(bimix_error, variables),
    offsetof(bimix_error, element),
    offsetof(bimix_error, offset),
    offsetof(bimix_error, line),
    offsetof(bimix_error, column),
    offsetof(bimix_error, variable),
    offsetof(bimix_error, expected),
    offsetof(bimix_error, token),
    offsetof(bimix_error, detail),
};

constexpr uint32_t TableOptionsLayout[] = {
    sizeof(bimix_table_options),
    offsetof(bimix_table_options, delimiter),
    offsetof(bimix_table_options, no_header),
    offsetof(bimix_table_options, columns),
    offsetof(bimix_table_options, column_count),
    offsetof(bimix_table_options, by),
    offsetof(bimix_table_options, drop_missing),
};

}  // namespace

extern "C" const uint32_t* bimix_web_error_layout() { return ErrorLayout; }
extern "C" const uint32_t* bimix_web_table_options_layout() { return TableOptionsLayout; }

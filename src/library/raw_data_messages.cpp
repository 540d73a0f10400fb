// The messages of errors of raw data (see texts.h): a summary's rows, a
// table's records and fields, a summary's saved state.
//
//   'data.csv': line 12, column 7 (byte 345): row 11, field 3 'height': not a number: 'abc'
//   'data.csv': line 5, column 1 (byte 30): row 4: 3 fields, where the first record has 4
//   row 2, variable 1 'x': a missing value
#include <string>

#include "bimix.h"
#include "library/texts.h"

namespace {

bool IsRawData(int kind) { return kind == BIMIX_BAD_VALUE || kind == BIMIX_BAD_TABLE; }

std::string Quoted(const char* text) { return "'" + TokenText(text, std::string(text).size()) + "'"; }

const char* TableWhat(int number) {
  switch (number) {
    case BIMIX_TABLE_QUOTE_IN_FIELD: return "a quote in a field that does not begin with one";
    case BIMIX_TABLE_AFTER_QUOTE: return "a byte after the closing quote of a field";
    case BIMIX_TABLE_OPEN_QUOTE: return "a quoted field that is not closed before the end of the file";
    case BIMIX_TABLE_LONG_RECORD: return "a record of more than 256 MB (is a quote not closed?)";
    case BIMIX_TABLE_EMPTY: return "the file is empty: there is no header";
    case BIMIX_TABLE_NO_NUMBERS:
      return "no column holds numbers in the first 1000 rows (name the columns to summarise)";
    default: return "a table that breaks its rules";
  }
}

}  // namespace

std::string RawDataPlace(const bimix_error& error) {
  if (!IsRawData(error.kind)) return "";
  std::string place;
  if (error.element != 0) place = "row " + std::to_string(error.element);
  if (error.variable != 0) {
    if (!place.empty()) place += ", ";
    // A table's field, or a summary's variable (which has no place in a file).
    place += (error.line != 0 ? "field " : "variable ") + std::to_string(error.variable);
    if (error.detail[0] != '\0') place += " " + Quoted(error.detail);
  }
  return place;
}

std::string RawDataWhat(const bimix_error& error) {
  switch (error.kind) {
    case BIMIX_BAD_VALUE:
      switch (error.number) {
        case BIMIX_VALUE_MISSING: return "a missing value";
        case BIMIX_VALUE_INFINITE: return "an infinity: " + Quoted(error.token);
        default: return "not a number: " + Quoted(error.token);
      }
    case BIMIX_BAD_TABLE:
      switch (error.number) {
        case BIMIX_TABLE_FIELD_COUNT:
          return std::to_string(error.variables) + (error.variables == 1 ? " field" : " fields") +
                 ", where the first record has " + std::to_string(error.expected);
        case BIMIX_TABLE_NO_COLUMN: return "no column " + Quoted(error.detail);
        case BIMIX_TABLE_TWO_COLUMNS: return "two columns are named " + Quoted(error.detail);
        default: return TableWhat(error.number);
      }
    case BIMIX_BAD_STATE: return std::string("not a summary state it can read: ") + error.detail;
    default: return "";
  }
}

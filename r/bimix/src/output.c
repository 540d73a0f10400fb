/* Writing a text to a path with the programs' output rules, and the core's
 * texts that R shows: the version, an element's meaning, a byte's place. */
#include "glue.h"

SEXP bimix_r_write(SEXP path, SEXP bytes) {
  const char *target = bimix_r_text(path, "file");
  if (TYPEOF(bytes) != RAWSXP) Rf_error("the text to write must be a raw vector");
  bimix_r_notes *notes;
  PROTECT(bimix_r_notes_holder(&notes));
  bimix_hooks hooks;
  bimix_r_hooks(&hooks, notes);
  bimix_error error;
  int kind = bimix_write(target, RAW(bytes), (size_t)XLENGTH(bytes), &hooks, &error);
  /* A write that succeeded but could not remove its temporary file: the
   * value is the library's line that names it, for a warning. */
  SEXP left = R_NilValue;
  size_t length = kind == BIMIX_OK ? bimix_leftover_text(&error, NULL, 0) : 0;
  if (length > 0) {
    char *line = R_alloc(length + 1, 1);
    bimix_leftover_text(&error, line, length + 1);
    left = Rf_mkCharCE(line, CE_NATIVE);
  }
  SEXP answer = bimix_r_answer(left == R_NilValue ? R_NilValue : Rf_ScalarString(left), kind, &error, notes);
  UNPROTECT(1);
  return answer;
}

SEXP bimix_r_version(void) { return Rf_mkString(bimix_version()); }

SEXP bimix_r_element_meaning(SEXP n, SEXP element) {
  if (!Rf_isInteger(n) || XLENGTH(n) != 1 || INTEGER(n)[0] == NA_INTEGER) Rf_error("n must be one integer");
  if (!Rf_isReal(element)) Rf_error("element must be numeric");
  R_xlen_t count = XLENGTH(element);
  SEXP meanings = PROTECT(Rf_allocVector(STRSXP, count));
  for (R_xlen_t k = 0; k < count; ++k) {
    double value = REAL(element)[k];
    if (!(value >= 1 && value <= 18446744073709551615.0)) {
      SET_STRING_ELT(meanings, k, NA_STRING);
      continue;
    }
    char text[160];
    size_t length = bimix_element_meaning(INTEGER(n)[0], (uint64_t)value, text, sizeof text);
    if (length >= sizeof text) {
      char *whole = R_alloc(length + 1, 1);
      bimix_element_meaning(INTEGER(n)[0], (uint64_t)value, whole, length + 1);
      SET_STRING_ELT(meanings, k, Rf_mkChar(whole));
    } else {
      SET_STRING_ELT(meanings, k, Rf_mkChar(text));
    }
  }
  UNPROTECT(1);
  return meanings;
}

/* The line and column of each byte offset of the bytes (a two-column matrix). */
SEXP bimix_r_locate(SEXP bytes, SEXP offset) {
  if (TYPEOF(bytes) != RAWSXP) Rf_error("bytes must be a raw vector");
  if (!Rf_isReal(offset)) Rf_error("offset must be numeric");
  R_xlen_t count = XLENGTH(offset);
  SEXP places = PROTECT(Rf_allocMatrix(REALSXP, (int)count, 2));
  for (R_xlen_t k = 0; k < count; ++k) {
    double value = REAL(offset)[k];
    uint64_t line = 0, column = 0;
    if (value >= 1 && value <= 9007199254740992.0 &&
        bimix_locate(RAW(bytes), (size_t)XLENGTH(bytes), (uint64_t)value, &line, &column) == BIMIX_OK) {
      REAL(places)[k] = (double)line;
      REAL(places)[k + count] = (double)column;
    } else {
      REAL(places)[k] = NA_REAL;
      REAL(places)[k + count] = NA_REAL;
    }
  }
  UNPROTECT(1);
  return places;
}

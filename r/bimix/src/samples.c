/* Samples (bimix_stats) from R: read from a path or bytes, built from
 * numbers or texts, their values as doubles and exact decimals, their
 * comparison, and their text in the layout. */
#include <string.h>

#include "glue.h"

static void free_stats(SEXP holder) {
  bimix_stats *stats = R_ExternalPtrAddr(holder);
  if (stats != NULL) bimix_stats_free(stats);
  R_ClearExternalPtr(holder);
}

SEXP bimix_r_stats_holder(void) {
  SEXP holder = PROTECT(R_MakeExternalPtr(NULL, Rf_install("bimix_stats"), R_NilValue));
  R_RegisterCFinalizerEx(holder, free_stats, TRUE);
  UNPROTECT(1);
  return holder;
}

bimix_stats *bimix_r_stats_of(SEXP holder) {
  if (TYPEOF(holder) != EXTPTRSXP || R_ExternalPtrTag(holder) != Rf_install("bimix_stats"))
    Rf_error("not a bimix sample's handle");
  bimix_stats *stats = R_ExternalPtrAddr(holder);
  if (stats == NULL) Rf_error("the bimix sample's handle is empty");
  return stats;
}

static int variables_argument(SEXP n) {
  if (!Rf_isInteger(n) || XLENGTH(n) != 1) Rf_error("n must be one integer");
  return INTEGER(n)[0] == NA_INTEGER ? BIMIX_INFER : INTEGER(n)[0];
}

SEXP bimix_r_read(SEXP source, SEXP name, SEXP n) {
  int variables = variables_argument(n);
  bimix_r_notes *notes;
  PROTECT(bimix_r_notes_holder(&notes));
  SEXP holder = PROTECT(bimix_r_stats_holder());
  bimix_hooks hooks;
  bimix_r_hooks(&hooks, notes);
  bimix_error error;
  bimix_stats *stats;
  if (TYPEOF(source) == RAWSXP) {
    const char *label = bimix_r_text(name, "name");
    stats = bimix_stats_read_bytes(RAW(source), (size_t)XLENGTH(source), label, variables, &hooks, &error);
  } else {
    stats = bimix_stats_read_path(bimix_r_text(source, "file"), variables, &hooks, &error);
  }
  R_SetExternalPtrAddr(holder, stats);
  SEXP answer = bimix_r_answer(holder, stats != NULL ? BIMIX_OK : error.kind, &error, notes);
  UNPROTECT(2);
  return answer;
}

/* Sets element k of a vector of values (texts or doubles) as field [i][j]. */
static int set_value(bimix_stats *stats, int field, int i, int j, SEXP values, R_xlen_t k, bimix_error *error) {
  if (TYPEOF(values) == STRSXP) {
    if (STRING_ELT(values, k) == NA_STRING) return bimix_stats_set_text(stats, field, i, j, "NA", error);
    return bimix_stats_set_text(stats, field, i, j, Rf_translateChar(STRING_ELT(values, k)), error);
  }
  return bimix_stats_set_double(stats, field, i, j, REAL(values)[k], error);
}

static void check_values(SEXP values, R_xlen_t length, const char *what) {
  if ((TYPEOF(values) != STRSXP && TYPEOF(values) != REALSXP) || XLENGTH(values) != length)
    Rf_error("%s must be %ld numbers or texts", what, (long)length);
}

SEXP bimix_r_build(SEXP n, SEXP means, SEXP sds, SEXP corr, SEXP size) {
  int variables = variables_argument(n);
  R_xlen_t count = variables < 0 ? 0 : variables;
  check_values(means, count, "means");
  check_values(sds, count, "sds");
  check_values(corr, count * count, "corr");
  check_values(size, 1, "size");
  SEXP holder = PROTECT(bimix_r_stats_holder());
  bimix_error error;
  bimix_stats *stats = bimix_stats_new(variables, &error);
  R_SetExternalPtrAddr(holder, stats);
  int kind = stats != NULL ? BIMIX_OK : error.kind;
  for (int i = 1; kind == BIMIX_OK && i <= variables; ++i) {
    kind = set_value(stats, BIMIX_MEAN, i, 0, means, i - 1, &error);
    if (kind == BIMIX_OK) kind = set_value(stats, BIMIX_SD, i, 0, sds, i - 1, &error);
  }
  /* corr is R's matrix of the correlation lines: [line, position]. */
  for (int line = 1; kind == BIMIX_OK && line <= variables; ++line)
    for (int position = 1; kind == BIMIX_OK && position <= variables; ++position)
      kind = set_value(stats, BIMIX_CORRELATION, position, line, corr,
                       (R_xlen_t)(line - 1) + (R_xlen_t)(position - 1) * count, &error);
  if (kind == BIMIX_OK) kind = set_value(stats, BIMIX_SIZE, 0, 0, size, 0, &error);
  SEXP answer = bimix_r_answer(holder, kind, &error, NULL);
  UNPROTECT(1);
  return answer;
}

static SEXP decimal_text(const bimix_stats *stats, int field, int i, int j) {
  char small[96];
  size_t length = bimix_stats_decimal(stats, field, i, j, small, sizeof small);
  if (length < sizeof small) return Rf_mkChar(small);
  char *text = R_alloc(length + 1, 1);
  bimix_stats_decimal(stats, field, i, j, text, length + 1);
  return Rf_mkChar(text);
}

SEXP bimix_r_views(SEXP holder) {
  static const char *const names[] = {"n", "means", "sds", "corr", "size",
                                      "means_text", "sds_text", "corr_text", "size_text"};
  const bimix_stats *stats = bimix_r_stats_of(holder);
  int n = bimix_stats_variables(stats);
  SEXP views = PROTECT(Rf_allocVector(VECSXP, 9));
  SEXP labels = PROTECT(Rf_allocVector(STRSXP, 9));
  for (int k = 0; k < 9; ++k) SET_STRING_ELT(labels, k, Rf_mkChar(names[k]));
  Rf_setAttrib(views, R_NamesSymbol, labels);
  SET_VECTOR_ELT(views, 0, Rf_ScalarInteger(n));
  SEXP means = SET_VECTOR_ELT(views, 1, Rf_allocVector(REALSXP, n));
  SEXP sds = SET_VECTOR_ELT(views, 2, Rf_allocVector(REALSXP, n));
  SEXP corr = SET_VECTOR_ELT(views, 3, Rf_allocMatrix(REALSXP, n, n));
  SET_VECTOR_ELT(views, 4, Rf_ScalarReal(bimix_stats_double(stats, BIMIX_SIZE, 0, 0)));
  SEXP means_text = SET_VECTOR_ELT(views, 5, Rf_allocVector(STRSXP, n));
  SEXP sds_text = SET_VECTOR_ELT(views, 6, Rf_allocVector(STRSXP, n));
  SEXP corr_text = SET_VECTOR_ELT(views, 7, Rf_allocMatrix(STRSXP, n, n));
  SET_VECTOR_ELT(views, 8, Rf_ScalarString(decimal_text(stats, BIMIX_SIZE, 0, 0)));
  for (int i = 1; i <= n; ++i) {
    REAL(means)[i - 1] = bimix_stats_double(stats, BIMIX_MEAN, i, 0);
    REAL(sds)[i - 1] = bimix_stats_double(stats, BIMIX_SD, i, 0);
    SET_STRING_ELT(means_text, i - 1, decimal_text(stats, BIMIX_MEAN, i, 0));
    SET_STRING_ELT(sds_text, i - 1, decimal_text(stats, BIMIX_SD, i, 0));
  }
  for (int line = 1; line <= n; ++line)
    for (int position = 1; position <= n; ++position) {
      R_xlen_t cell = (R_xlen_t)(line - 1) + (R_xlen_t)(position - 1) * n;
      REAL(corr)[cell] = bimix_stats_double(stats, BIMIX_CORRELATION, position, line);
      SET_STRING_ELT(corr_text, cell, decimal_text(stats, BIMIX_CORRELATION, position, line));
    }
  UNPROTECT(2);
  return views;
}

SEXP bimix_r_held(SEXP holder) {
  return Rf_ScalarLogical(TYPEOF(holder) == EXTPTRSXP && R_ExternalPtrTag(holder) == Rf_install("bimix_stats") &&
                          R_ExternalPtrAddr(holder) != NULL);
}

SEXP bimix_r_equal(SEXP first, SEXP second) {
  return Rf_ScalarLogical(bimix_stats_equal(bimix_r_stats_of(first), bimix_r_stats_of(second)) == 1);
}

/* The layout's text: BimixD's (decimals NA) or bimix-pool's rounding. */
SEXP bimix_r_format(SEXP holder, SEXP decimals) {
  const bimix_stats *stats = bimix_r_stats_of(holder);
  if (!Rf_isInteger(decimals) || XLENGTH(decimals) != 1) Rf_error("decimals must be one integer");
  int places = INTEGER(decimals)[0];
  bimix_error error;
  size_t length = 0;
  int kind = places == NA_INTEGER ? bimix_stats_format_bimixd(stats, NULL, 0, &length, &error)
                                  : bimix_stats_format_exact(stats, places, NULL, 0, &length, &error);
  SEXP text = R_NilValue;
  if (kind == BIMIX_BAD_ARGUMENT && length > 0) {
    text = PROTECT(Rf_allocVector(RAWSXP, (R_xlen_t)length));
    size_t room = length;
    kind = places == NA_INTEGER ? bimix_stats_format_bimixd(stats, (char *)RAW(text), room, &length, &error)
                                : bimix_stats_format_exact(stats, places, (char *)RAW(text), room, &length, &error);
    UNPROTECT(1);
  }
  PROTECT(text);
  SEXP answer = bimix_r_answer(text, kind, &error, NULL);
  UNPROTECT(1);
  return answer;
}

/* Raw data to sample statistics from R: the columns of a data frame (numeric
 * vectors taken as their exact binary values, character vectors as the
 * exact values their texts denote; NA a missing value) summarised by the
 * library's accumulator and finished into a sample and its text. */
#include <stdlib.h>
#include <string.h>

#include "glue.h"

static void free_summary(SEXP holder) {
  bimix_summary *summary = R_ExternalPtrAddr(holder);
  if (summary != NULL) bimix_summary_free(summary);
  R_ClearExternalPtr(holder);
}

/* columns: a list of n double or character vectors of `rows` elements each;
 * names: n names; the answer's value: list(stats, text, rows, dropped). */
SEXP bimix_r_summarize(SEXP columns, SEXP names, SEXP rows, SEXP drop, SEXP decimals) {
  static const char *const labels[] = {"stats", "text", "rows", "dropped"};
  if (TYPEOF(columns) != VECSXP) Rf_error("columns must be a list");
  if (!Rf_isString(names) || XLENGTH(names) != XLENGTH(columns)) Rf_error("names must name every column");
  if (!Rf_isReal(rows) || XLENGTH(rows) != 1 || !(REAL(rows)[0] >= 0)) Rf_error("rows must be one count");
  if (!Rf_isInteger(decimals) || XLENGTH(decimals) != 1) Rf_error("decimals must be one integer");
  int n = (int)XLENGTH(columns);
  size_t count = (size_t)REAL(rows)[0];
  for (int k = 0; k < n; ++k) {
    SEXP column = VECTOR_ELT(columns, k);
    if ((TYPEOF(column) != REALSXP && TYPEOF(column) != STRSXP) || (size_t)XLENGTH(column) != count)
      Rf_error("each column must be a double or character vector of the rows");
  }
  const char **texts = (const char **)R_alloc((size_t)n + 1, sizeof *texts);
  for (int k = 0; k < n; ++k) texts[k] = Rf_translateCharUTF8(STRING_ELT(names, k));
  bimix_column *held = (bimix_column *)R_alloc((size_t)n + 1, sizeof *held);
  for (int k = 0; k < n; ++k) {
    SEXP column = VECTOR_ELT(columns, k);
    memset(&held[k], 0, sizeof held[k]);
    if (TYPEOF(column) == REALSXP) {
      held[k].doubles = REAL(column);
      held[k].stride = 1;
    } else {
      const char **values = (const char **)R_alloc(count + 1, sizeof *values);
      for (size_t r = 0; r < count; ++r) {
        SEXP text = STRING_ELT(column, (R_xlen_t)r);
        values[r] = text == NA_STRING ? NULL : CHAR(text);
      }
      held[k].texts = values;
    }
  }

  SEXP holder = PROTECT(R_MakeExternalPtr(NULL, R_NilValue, R_NilValue));
  R_RegisterCFinalizerEx(holder, free_summary, TRUE);
  bimix_r_notes *notes;
  PROTECT(bimix_r_notes_holder(&notes));
  SEXP value = PROTECT(Rf_allocVector(VECSXP, 4));
  SEXP names_of_value = PROTECT(Rf_allocVector(STRSXP, 4));
  for (int k = 0; k < 4; ++k) SET_STRING_ELT(names_of_value, k, Rf_mkChar(labels[k]));
  Rf_setAttrib(value, R_NamesSymbol, names_of_value);
  SEXP stats_holder = SET_VECTOR_ELT(value, 0, bimix_r_stats_holder());

  bimix_error error;
  bimix_summary *summary = bimix_summary_new(n, texts, &error);
  R_SetExternalPtrAddr(holder, summary);
  int kind = summary != NULL ? BIMIX_OK : error.kind;
  if (kind == BIMIX_OK) {
    bimix_summary_set_drop_missing(summary, Rf_asLogical(drop) == TRUE);
    kind = bimix_summary_add_columns(summary, count, held, &error);
  }
  if (kind == BIMIX_OK) {
    bimix_hooks hooks;
    bimix_r_hooks(&hooks, notes);
    size_t length = 0;
    kind = bimix_summary_format(summary, BIMIX_FORM_LAYOUT, INTEGER(decimals)[0], &hooks, NULL, 0, &length, &error);
    if (kind == BIMIX_BAD_ARGUMENT && length > 0) {
      /* The room asked for: the text itself. */
      SEXP bytes = SET_VECTOR_ELT(value, 1, Rf_allocVector(RAWSXP, (R_xlen_t)length));
      bimix_r_notes_clear(notes);
      kind = bimix_summary_format(summary, BIMIX_FORM_LAYOUT, INTEGER(decimals)[0], &hooks, (char *)RAW(bytes),
                                  length, &length, &error);
    }
  }
  if (kind == BIMIX_OK) {
    bimix_stats *stats = bimix_summary_stats(summary, INTEGER(decimals)[0], &error);
    R_SetExternalPtrAddr(stats_holder, stats);
    if (stats == NULL) kind = error.kind;
  }
  if (summary != NULL) {
    SET_VECTOR_ELT(value, 2, Rf_ScalarReal((double)bimix_summary_rows(summary)));
    SET_VECTOR_ELT(value, 3, Rf_ScalarReal((double)bimix_summary_dropped(summary)));
  }
  SEXP answer = bimix_r_answer(value, kind, &error, notes);
  UNPROTECT(4);
  return answer;
}

/* The records that cross from the library to R: an error as a list of its
 * fields and message, the notes that the hooks gathered, and the answer of a
 * call; and the hooks themselves (R's interrupt, asked without leaving the
 * library's call by a jump). */
#include <stdlib.h>
#include <string.h>

#include "glue.h"

/* ---- the hooks */

static void check_interrupt(void *unused) {
  (void)unused;
  R_CheckUserInterrupt();
}

/* R's interrupt, asked where a jump out of the library must not happen:
 * R_ToplevelExec takes the jump of a pending interrupt and says so. */
static int interrupted(void *context) {
  (void)context;
  return R_ToplevelExec(check_interrupt, NULL) ? 0 : 1;
}

static char *copy_text(const char *text) {
  size_t length = strlen(text);
  char *copy = malloc(length + 1);
  if (copy != NULL) memcpy(copy, text, length + 1);
  return copy;
}

static void note(void *context, const bimix_finding *finding) {
  bimix_r_notes *notes = context;
  if (notes->count == notes->capacity) {
    size_t capacity = notes->capacity == 0 ? 8 : 2 * notes->capacity;
    bimix_r_note *items = realloc(notes->items, capacity * sizeof *items);
    if (items == NULL) {
      notes->lost = 1;
      return;
    }
    notes->items = items;
    notes->capacity = capacity;
  }
  bimix_r_note *item = &notes->items[notes->count];
  item->file = copy_text(finding->file != NULL ? finding->file : "");
  item->text = copy_text(finding->text != NULL ? finding->text : "");
  size_t length = bimix_finding_text(finding, NULL, 0);
  item->message = malloc(length + 1);
  if (item->message != NULL) bimix_finding_text(finding, item->message, length + 1);
  if (item->file == NULL || item->text == NULL || item->message == NULL) {
    free(item->file);
    free(item->text);
    free(item->message);
    notes->lost = 1;
    return;
  }
  item->severity = finding->severity;
  item->code = finding->code;
  item->sample = (double)finding->sample;
  item->element = (double)finding->element;
  notes->count++;
}

void bimix_r_hooks(bimix_hooks *hooks, bimix_r_notes *notes) {
  hooks->interrupted = interrupted;
  hooks->note = note;
  hooks->context = notes;
}

void bimix_r_notes_clear(bimix_r_notes *notes) {
  for (size_t k = 0; k < notes->count; ++k) {
    free(notes->items[k].file);
    free(notes->items[k].text);
    free(notes->items[k].message);
  }
  notes->count = 0;
  notes->lost = 0;
}

static void free_notes(SEXP holder) {
  bimix_r_notes *notes = R_ExternalPtrAddr(holder);
  if (notes == NULL) return;
  bimix_r_notes_clear(notes);
  free(notes->items);
  free(notes);
  R_ClearExternalPtr(holder);
}

SEXP bimix_r_notes_holder(bimix_r_notes **notes) {
  SEXP holder = PROTECT(R_MakeExternalPtr(NULL, R_NilValue, R_NilValue));
  R_RegisterCFinalizerEx(holder, free_notes, TRUE);
  *notes = calloc(1, sizeof **notes);
  if (*notes == NULL) Rf_error("bimix: memory ran out");
  R_SetExternalPtrAddr(holder, *notes);
  UNPROTECT(1);
  return holder;
}

static SEXP named_list(const char *const *names, int count) {
  SEXP list = PROTECT(Rf_allocVector(VECSXP, count));
  SEXP labels = PROTECT(Rf_allocVector(STRSXP, count));
  for (int k = 0; k < count; ++k) SET_STRING_ELT(labels, k, Rf_mkChar(names[k]));
  Rf_setAttrib(list, R_NamesSymbol, labels);
  UNPROTECT(2);
  return list;
}

static SEXP text_value(const char *text) { return Rf_ScalarString(Rf_mkCharCE(text, CE_NATIVE)); }

/* The R class of a finding, after its code's name in bimix.h. */
static const char *finding_class(int code) {
  switch (code) {
    case BIMIX_NOTE_SIZE_16BIT: return "bimix_size_16bit";
    case BIMIX_NOTE_TOKEN_SPLIT: return "bimix_token_split";
    case BIMIX_NOTE_DATA_AFTER_SIZE: return "bimix_data_after_size";
    case BIMIX_NOTE_ONE_ROW: return "bimix_one_row";
    case BIMIX_NOTE_NO_SPREAD: return "bimix_no_spread_summarised";
    case BIMIX_CHECK_NEGATIVE_SD: return "bimix_negative_sd";
    case BIMIX_CHECK_CORRELATION_RANGE: return "bimix_correlation_range";
    case BIMIX_CHECK_DIAGONAL: return "bimix_diagonal";
    case BIMIX_CHECK_ASYMMETRIC: return "bimix_asymmetric";
    case BIMIX_CHECK_NOT_PSD: return "bimix_not_psd";
    case BIMIX_CHECK_SIZE_ONE_SPREAD: return "bimix_size_one_spread";
    case BIMIX_CHECK_NOT_PSD_AS_WRITTEN: return "bimix_not_psd_as_written";
    default: return "bimix_finding";
  }
}

SEXP bimix_r_notes_value(const bimix_r_notes *notes) {
  static const char *const names[] = {"severity", "class", "code", "sample", "element", "file", "text", "message"};
  size_t count = notes == NULL ? 0 : notes->count;
  SEXP list = PROTECT(Rf_allocVector(VECSXP, (R_xlen_t)count + (notes != NULL && notes->lost)));
  for (size_t k = 0; k < count; ++k) {
    const bimix_r_note *item = &notes->items[k];
    SEXP one = PROTECT(named_list(names, 8));
    SET_VECTOR_ELT(one, 0, Rf_ScalarString(Rf_mkChar(item->severity == BIMIX_IMPOSSIBLE ? "impossible" : "warning")));
    SET_VECTOR_ELT(one, 1, Rf_ScalarString(Rf_mkChar(finding_class(item->code))));
    SET_VECTOR_ELT(one, 2, Rf_ScalarInteger(item->code));
    SET_VECTOR_ELT(one, 3, Rf_ScalarReal(item->sample));
    SET_VECTOR_ELT(one, 4, Rf_ScalarReal(item->element));
    SET_VECTOR_ELT(one, 5, text_value(item->file));
    SET_VECTOR_ELT(one, 6, text_value(item->text));
    SET_VECTOR_ELT(one, 7, text_value(item->message));
    SET_VECTOR_ELT(list, (R_xlen_t)k, one);
    UNPROTECT(1);
  }
  if (notes != NULL && notes->lost) {
    SEXP one = PROTECT(named_list(names, 8));
    SET_VECTOR_ELT(one, 0, Rf_ScalarString(Rf_mkChar("warning")));
    SET_VECTOR_ELT(one, 1, Rf_ScalarString(Rf_mkChar("bimix_finding_lost")));
    SET_VECTOR_ELT(one, 2, Rf_ScalarInteger(0));
    SET_VECTOR_ELT(one, 3, Rf_ScalarReal(0));
    SET_VECTOR_ELT(one, 4, Rf_ScalarReal(0));
    SET_VECTOR_ELT(one, 5, text_value(""));
    SET_VECTOR_ELT(one, 6, text_value("memory ran out for a finding of the library, which is not shown"));
    SET_VECTOR_ELT(one, 7, text_value("memory ran out for a finding of the library, which is not shown"));
    SET_VECTOR_ELT(list, (R_xlen_t)count, one);
    UNPROTECT(1);
  }
  UNPROTECT(1);
  return list;
}

/* ---- errors */

static const char *condition_class(int kind) {
  switch (kind) {
    case BIMIX_BAD_NUMBER: return "bimix_bad_number";
    case BIMIX_NOT_ENOUGH: return "bimix_not_enough";
    case BIMIX_FILE: return "bimix_file_error";
    case BIMIX_ARITHMETIC: return "bimix_arithmetic_fault";
    case BIMIX_NO_SPREAD: return "bimix_no_spread";
    case BIMIX_BAD_SIZE: return "bimix_bad_size";
    case BIMIX_BAD_ARGUMENT: return "bimix_bad_argument";
    case BIMIX_NO_MEMORY: return "bimix_no_memory";
    case BIMIX_BAD_COUNT: return "bimix_bad_count";
    case BIMIX_INTERRUPTED: return "bimix_interrupted";
    case BIMIX_MISMATCH: return "bimix_mismatch";
    case BIMIX_BAD_VALUE: return "bimix_bad_value";
    case BIMIX_BAD_TABLE: return "bimix_bad_table";
    case BIMIX_BAD_STATE: return "bimix_bad_state";
    default: return "bimix_internal";
  }
}

static const char *operation_name(int operation) {
  switch (operation) {
    case BIMIX_OP_OPEN: return "open";
    case BIMIX_OP_READ: return "read";
    case BIMIX_OP_CLOSE: return "close";
    case BIMIX_OP_CREATE: return "create";
    case BIMIX_OP_WRITE: return "write";
    default: return "";
  }
}

static const char *ending_name(int kind, int ending) {
  if (kind != BIMIX_NOT_ENOUGH) return "";
  switch (ending) {
    case BIMIX_END_EMPTY_LINE: return "empty_line";
    case BIMIX_END_CTRL_Z: return "ctrl_z";
    default: return "end_of_file";
  }
}

SEXP bimix_r_error_value(int kind, const bimix_error *error) {
  static const char *const names[] = {"class", "message", "kind", "number", "operation", "ending", "file", "sample",
                                "variables", "element", "offset", "line", "column", "variable", "expected",
                                "token", "detail", "leftover", "leftover_path"};
  size_t length = bimix_error_text(error, NULL, 0);
  char *message = R_alloc(length + 1, 1);
  bimix_error_text(error, message, length + 1);
  /* A write that left a temporary file behind says where it is, on the
   * message's second line, as bimix-pool says it. */
  size_t extra = bimix_leftover_text(error, NULL, 0);
  if (extra > 0) {
    char *both = R_alloc(length + 1 + extra + 1, 1);
    memcpy(both, message, length);
    both[length] = '\n';
    bimix_leftover_text(error, both + length + 1, extra + 1);
    message = both;
  }
  SEXP value = PROTECT(named_list(names, 19));
  SET_VECTOR_ELT(value, 0, Rf_ScalarString(Rf_mkChar(condition_class(kind))));
  SET_VECTOR_ELT(value, 1, text_value(message));
  SET_VECTOR_ELT(value, 2, Rf_ScalarInteger(kind));
  SET_VECTOR_ELT(value, 3, Rf_ScalarInteger(error->number));
  SET_VECTOR_ELT(value, 4, Rf_ScalarString(Rf_mkChar(operation_name(error->operation))));
  SET_VECTOR_ELT(value, 5, Rf_ScalarString(Rf_mkChar(ending_name(kind, error->ending))));
  SET_VECTOR_ELT(value, 6, text_value(error->file));
  SET_VECTOR_ELT(value, 7, Rf_ScalarReal((double)error->sample));
  SET_VECTOR_ELT(value, 8, Rf_ScalarInteger(error->variables));
  SET_VECTOR_ELT(value, 9, Rf_ScalarReal((double)error->element));
  SET_VECTOR_ELT(value, 10, Rf_ScalarReal((double)error->offset));
  SET_VECTOR_ELT(value, 11, Rf_ScalarReal((double)error->line));
  SET_VECTOR_ELT(value, 12, Rf_ScalarReal((double)error->column));
  SET_VECTOR_ELT(value, 13, Rf_ScalarInteger(error->variable));
  SET_VECTOR_ELT(value, 14, Rf_ScalarInteger(error->expected));
  SET_VECTOR_ELT(value, 15, text_value(error->token));
  SET_VECTOR_ELT(value, 16, text_value(error->detail));
  SET_VECTOR_ELT(value, 17, Rf_ScalarString(Rf_mkChar(error->leftover == BIMIX_LEFTOVER_COMPLETE      ? "complete"
                                                      : error->leftover == BIMIX_LEFTOVER_NOT_REMOVED ? "not_removed"
                                                                                                      : "")));
  SET_VECTOR_ELT(value, 18, text_value(error->leftover_path));
  UNPROTECT(1);
  return value;
}

SEXP bimix_r_answer(SEXP value, int kind, const bimix_error *error, const bimix_r_notes *notes) {
  static const char *const names[] = {"value", "error", "notes"};
  PROTECT(value);
  SEXP answer = PROTECT(named_list(names, 3));
  SET_VECTOR_ELT(answer, 0, kind == BIMIX_OK ? value : R_NilValue);
  if (kind != BIMIX_OK) SET_VECTOR_ELT(answer, 1, bimix_r_error_value(kind, error));
  SET_VECTOR_ELT(answer, 2, bimix_r_notes_value(notes));
  UNPROTECT(2);
  return answer;
}

const char *bimix_r_text(SEXP value, const char *what) {
  if (!Rf_isString(value) || XLENGTH(value) != 1 || STRING_ELT(value, 0) == NA_STRING)
    Rf_error("%s must be one string", what);
  return Rf_translateChar(STRING_ELT(value, 0));
}

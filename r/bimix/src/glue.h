/* The package's C glue on libbimix (bimix.h alone): what its files share.
 *
 * Every C object of the library that the glue makes lives in an external
 * pointer whose finalizer frees it, made before the object, so that nothing
 * leaks whatever R does next (an allocation that fails, an interrupt).  The
 * glue never raises an R condition for the library: each call gives back a
 * list(value, error, notes) that the R code turns into its result, its
 * error condition and its warnings.  Nothing here prints. */
#ifndef BIMIX_R_GLUE_H
#define BIMIX_R_GLUE_H

#include <stddef.h>
#include <stdint.h>

#define R_NO_REMAP
#include <R.h>
#include <Rinternals.h>

#include "bimix.h"

/* The findings that the library's note hook gave during calls, kept in C
 * memory (the hook may not call R) until they are handed to R. */
typedef struct bimix_r_note {
  int severity;
  int code;
  double sample;
  double element;
  char *file;
  char *text;
  char *message; /* the library's one-line message of it (bimix_finding_text) */
} bimix_r_note;

typedef struct bimix_r_notes {
  bimix_r_note *items;
  size_t count;
  size_t capacity;
  int lost; /* memory ran out for a note, which is missing */
} bimix_r_notes;

/* The hooks of a call: R's interrupt, asked safely, and the notes. */
void bimix_r_hooks(bimix_hooks *hooks, bimix_r_notes *notes);
void bimix_r_notes_clear(bimix_r_notes *notes);
/* An external pointer that owns a fresh, empty bimix_r_notes. */
SEXP bimix_r_notes_holder(bimix_r_notes **notes);
/* The notes as an R list of lists (severity, class, code, sample, element,
 * file, text, message). */
SEXP bimix_r_notes_value(const bimix_r_notes *notes);

/* An error record as an R list: its condition's class, the one-line message
 * of bimix_error_text, and every field of the record. */
SEXP bimix_r_error_value(int kind, const bimix_error *error);

/* list(value, error, notes): the answer of every call. */
SEXP bimix_r_answer(SEXP value, int kind, const bimix_error *error, const bimix_r_notes *notes);

/* Statistics handles: an external pointer that owns a bimix_stats. */
SEXP bimix_r_stats_holder(void);
bimix_stats *bimix_r_stats_of(SEXP holder);

/* The text of a length-one character argument, in the native encoding. */
const char *bimix_r_text(SEXP value, const char *what);

/* The .Call entry points. */
SEXP bimix_r_version(void);
SEXP bimix_r_read(SEXP source, SEXP name, SEXP n);
SEXP bimix_r_build(SEXP n, SEXP means, SEXP sds, SEXP corr, SEXP size);
SEXP bimix_r_views(SEXP holder);
SEXP bimix_r_held(SEXP holder);
SEXP bimix_r_equal(SEXP first, SEXP second);
SEXP bimix_r_format(SEXP holder, SEXP decimals);
SEXP bimix_r_pool_pair(SEXP first, SEXP second);
SEXP bimix_r_pool_new(SEXP n, SEXP check);
SEXP bimix_r_pool_add(SEXP pool, SEXP source, SEXP name);
SEXP bimix_r_pool_finish(SEXP pool, SEXP decimals, SEXP within);
SEXP bimix_r_chain_new(SEXP n);
SEXP bimix_r_chain_add(SEXP chain, SEXP source, SEXP name);
SEXP bimix_r_chain_finish(SEXP chain);
SEXP bimix_r_write(SEXP path, SEXP bytes);
SEXP bimix_r_element_meaning(SEXP n, SEXP element);
SEXP bimix_r_locate(SEXP bytes, SEXP offset);
SEXP bimix_r_summarize(SEXP columns, SEXP names, SEXP rows, SEXP drop, SEXP decimals);

#endif

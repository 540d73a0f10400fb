/* Pooling from R: two samples as one BimixD run, any number exactly as
 * bimix-pool pools them, and the chain of BimixD runs.  A pool and a chain
 * live in an external pointer together with the notes their hooks gather;
 * the R code adds the samples one at a time. */
#include <stdlib.h>
#include <string.h>

#include "glue.h"

SEXP bimix_r_pool_pair(SEXP first, SEXP second) {
  const bimix_stats *a = bimix_r_stats_of(first);
  const bimix_stats *b = bimix_r_stats_of(second);
  SEXP holder = PROTECT(bimix_r_stats_holder());
  bimix_error error;
  bimix_stats *total = bimix_stats_pool_pair(a, b, &error);
  R_SetExternalPtrAddr(holder, total);
  SEXP answer = bimix_r_answer(holder, total != NULL ? BIMIX_OK : error.kind, &error, NULL);
  UNPROTECT(1);
  return answer;
}

/* An exact pool or a chain, with its hooks and their notes. */
typedef struct pooling {
  bimix_pool *pool;
  bimix_chain *chain;
  bimix_hooks hooks;
  bimix_r_notes notes;
} pooling;

static void free_pooling(SEXP holder) {
  pooling *p = R_ExternalPtrAddr(holder);
  if (p == NULL) return;
  if (p->pool != NULL) bimix_pool_free(p->pool);
  if (p->chain != NULL) bimix_chain_free(p->chain);
  bimix_r_notes_clear(&p->notes);
  free(p->notes.items);
  free(p);
  R_ClearExternalPtr(holder);
}

static SEXP pooling_holder(pooling **p, const char *tag) {
  SEXP holder = PROTECT(R_MakeExternalPtr(NULL, Rf_install(tag), R_NilValue));
  R_RegisterCFinalizerEx(holder, free_pooling, TRUE);
  *p = calloc(1, sizeof **p);
  if (*p == NULL) Rf_error("bimix: memory ran out");
  R_SetExternalPtrAddr(holder, *p);
  bimix_r_hooks(&(*p)->hooks, &(*p)->notes);
  UNPROTECT(1);
  return holder;
}

static pooling *pooling_of(SEXP holder, const char *tag) {
  if (TYPEOF(holder) != EXTPTRSXP || R_ExternalPtrTag(holder) != Rf_install(tag))
    Rf_error("not a bimix %s's handle", tag);
  pooling *p = R_ExternalPtrAddr(holder);
  if (p == NULL) Rf_error("the bimix %s's handle is empty", tag);
  return p;
}

static int variables_argument(SEXP n) {
  if (!Rf_isInteger(n) || XLENGTH(n) != 1) Rf_error("n must be one integer");
  return INTEGER(n)[0] == NA_INTEGER ? BIMIX_INFER : INTEGER(n)[0];
}

SEXP bimix_r_pool_new(SEXP n, SEXP check) {
  int variables = variables_argument(n);
  pooling *p;
  SEXP holder = PROTECT(pooling_holder(&p, "bimix_pool"));
  bimix_error error;
  p->pool = bimix_pool_create(variables, &error);
  if (p->pool != NULL) {
    bimix_pool_set_hooks(p->pool, &p->hooks);
    bimix_pool_set_check(p->pool, Rf_asLogical(check) == TRUE);
  }
  SEXP answer = bimix_r_answer(holder, p->pool != NULL ? BIMIX_OK : error.kind, &error, NULL);
  UNPROTECT(1);
  return answer;
}

/* Adds a path, bytes (with a name) or a held sample; the answer's value is
 * the number of samples (a pool) or steps (a chain) so far. */
static SEXP add(pooling *p, SEXP source, SEXP name) {
  bimix_r_notes_clear(&p->notes);
  bimix_error error;
  int kind;
  if (TYPEOF(source) == RAWSXP) {
    const char *label = bimix_r_text(name, "name");
    kind = p->pool != NULL ? bimix_pool_add_bytes(p->pool, RAW(source), (size_t)XLENGTH(source), label, &error)
                           : bimix_chain_add_bytes(p->chain, RAW(source), (size_t)XLENGTH(source), label, &error);
  } else if (TYPEOF(source) == EXTPTRSXP) {
    const bimix_stats *stats = bimix_r_stats_of(source);
    kind = p->pool != NULL ? bimix_pool_add_stats(p->pool, stats, &error)
                           : bimix_chain_add_stats(p->chain, stats, &error);
  } else {
    const char *path = bimix_r_text(source, "file");
    kind = p->pool != NULL ? bimix_pool_add_path(p->pool, path, &error) : bimix_chain_add_path(p->chain, path, &error);
  }
  double count = p->pool != NULL ? (double)bimix_pool_samples(p->pool) : (double)bimix_chain_steps(p->chain);
  SEXP answer = bimix_r_answer(Rf_ScalarReal(count), kind, &error, &p->notes);
  bimix_r_notes_clear(&p->notes);
  return answer;
}

SEXP bimix_r_pool_add(SEXP pool, SEXP source, SEXP name) { return add(pooling_of(pool, "bimix_pool"), source, name); }

/* The pooled result as statistics (its text read back), and the text: the
 * joined sample's statistics, or with within TRUE the pooled within-group
 * statistics. */
SEXP bimix_r_pool_finish(SEXP pool, SEXP decimals, SEXP within) {
  static const char *const names[] = {"stats", "text", "samples", "impossible"};
  pooling *p = pooling_of(pool, "bimix_pool");
  if (!Rf_isInteger(decimals) || XLENGTH(decimals) != 1) Rf_error("decimals must be one integer");
  bimix_r_notes_clear(&p->notes);
  bimix_error error;
  const char *text = NULL;
  size_t length = 0;
  int pooled_within = Rf_asLogical(within) == TRUE;
  int kind = bimix_pool_format_as(p->pool, BIMIX_FORM_LAYOUT, pooled_within ? BIMIX_WITHIN : BIMIX_JOINED,
                                  INTEGER(decimals)[0], NULL, &text, &length, &error);
  /* The notes of the format (the result reads its text again, which would
   * tell them twice). */
  SEXP notes = PROTECT(bimix_r_notes_value(&p->notes));
  bimix_r_notes_clear(&p->notes);
  SEXP value = PROTECT(Rf_allocVector(VECSXP, 4));
  SEXP labels = PROTECT(Rf_allocVector(STRSXP, 4));
  for (int k = 0; k < 4; ++k) SET_STRING_ELT(labels, k, Rf_mkChar(names[k]));
  Rf_setAttrib(value, R_NamesSymbol, labels);
  if (kind == BIMIX_OK) {
    SEXP bytes = SET_VECTOR_ELT(value, 1, Rf_allocVector(RAWSXP, (R_xlen_t)length));
    if (length > 0) memcpy(RAW(bytes), text, length);
    SEXP holder = SET_VECTOR_ELT(value, 0, bimix_r_stats_holder());
    /* The within-group text is read back as a file of it would be (its
     * notes were told by the format). */
    bimix_stats *stats = pooled_within ? bimix_stats_read_bytes(text, length, "", bimix_pool_variables(p->pool), NULL,
                                                                &error)
                                       : bimix_pool_result(p->pool, INTEGER(decimals)[0], &error);
    R_SetExternalPtrAddr(holder, stats);
    if (stats == NULL) kind = error.kind;
  }
  SET_VECTOR_ELT(value, 2, Rf_ScalarReal((double)bimix_pool_samples(p->pool)));
  SET_VECTOR_ELT(value, 3, Rf_ScalarReal((double)bimix_pool_impossible(p->pool)));
  SEXP answer = PROTECT(bimix_r_answer(value, kind, &error, NULL));
  SET_VECTOR_ELT(answer, 2, notes);
  bimix_r_notes_clear(&p->notes);
  UNPROTECT(4);
  return answer;
}

SEXP bimix_r_chain_new(SEXP n) {
  int variables = variables_argument(n);
  pooling *p;
  SEXP holder = PROTECT(pooling_holder(&p, "bimix_chain"));
  bimix_error error;
  p->chain = bimix_chain_create(variables, &error);
  if (p->chain != NULL) bimix_chain_set_hooks(p->chain, &p->hooks);
  SEXP answer = bimix_r_answer(holder, p->chain != NULL ? BIMIX_OK : error.kind, &error, NULL);
  UNPROTECT(1);
  return answer;
}

SEXP bimix_r_chain_add(SEXP chain, SEXP source, SEXP name) {
  return add(pooling_of(chain, "bimix_chain"), source, name);
}

/* The last total as statistics, and its bytes. */
SEXP bimix_r_chain_finish(SEXP chain) {
  static const char *const names[] = {"stats", "text", "steps"};
  pooling *p = pooling_of(chain, "bimix_chain");
  bimix_error error;
  const char *text = NULL;
  size_t length = 0;
  int kind = bimix_chain_format(p->chain, &text, &length, &error);
  SEXP value = PROTECT(Rf_allocVector(VECSXP, 3));
  SEXP labels = PROTECT(Rf_allocVector(STRSXP, 3));
  for (int k = 0; k < 3; ++k) SET_STRING_ELT(labels, k, Rf_mkChar(names[k]));
  Rf_setAttrib(value, R_NamesSymbol, labels);
  if (kind == BIMIX_OK) {
    SEXP bytes = SET_VECTOR_ELT(value, 1, Rf_allocVector(RAWSXP, (R_xlen_t)length));
    if (length > 0) memcpy(RAW(bytes), text, length);
    SEXP holder = SET_VECTOR_ELT(value, 0, bimix_r_stats_holder());
    bimix_stats *stats = bimix_chain_result(p->chain, &error);
    R_SetExternalPtrAddr(holder, stats);
    if (stats == NULL) kind = error.kind;
  }
  SET_VECTOR_ELT(value, 2, Rf_ScalarReal((double)bimix_chain_steps(p->chain)));
  SEXP answer = bimix_r_answer(value, kind, &error, NULL);
  UNPROTECT(2);
  return answer;
}

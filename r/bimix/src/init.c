/* The package's table of C entry points, registered with R when it loads. */
#include <R_ext/Rdynload.h>

#include "glue.h"

#define ENTRY(name, args) {#name, (DL_FUNC)&name, args}

static const R_CallMethodDef entries[] = {
    ENTRY(bimix_r_version, 0),     ENTRY(bimix_r_read, 3),          ENTRY(bimix_r_build, 5),
    ENTRY(bimix_r_views, 1),       ENTRY(bimix_r_equal, 2),         ENTRY(bimix_r_format, 2),
    ENTRY(bimix_r_pool_pair, 2),   ENTRY(bimix_r_pool_new, 2),      ENTRY(bimix_r_pool_add, 3),
    ENTRY(bimix_r_pool_finish, 3), ENTRY(bimix_r_chain_new, 1),     ENTRY(bimix_r_chain_add, 3),
    ENTRY(bimix_r_chain_finish, 1), ENTRY(bimix_r_write, 2),        ENTRY(bimix_r_element_meaning, 2),
    ENTRY(bimix_r_locate, 2),      ENTRY(bimix_r_held, 1),          ENTRY(bimix_r_summarize, 5),
    {NULL, NULL, 0}};

void R_init_bimix(DllInfo *dll) {
  R_registerRoutines(dll, NULL, entries, NULL, NULL);
  R_useDynamicSymbols(dll, FALSE);
  R_forceSymbols(dll, TRUE);
}

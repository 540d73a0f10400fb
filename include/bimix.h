/* libbimix: read, pool and write sample statistics files with the rules
 * and the bits of the bimix programs.
 *
 * A sample statistics file holds, for n variables, the n means, the n
 * sample standard deviations, the n x n correlations line by line and the
 * sample size.  This library reads such files (from a path or from bytes),
 * pools two samples exactly as BimixD does (its 80-bit arithmetic and its
 * six-byte reals, the same bits on every build), pools any number of
 * samples exactly as bimix-pool does (every written digit correct), and
 * writes totals in the layout (to memory, or to a path with the programs'
 * rules for replacing a file).
 *
 * Every function gives back an error kind (BIMIX_OK is 0) and, where the
 * caller passes one, fills a bimix_error.  Nothing here ends the process,
 * writes to the console, installs a signal handler or leaves the caller's
 * floating-point environment changed.  There is no state behind the
 * functions: different threads may call them at once on different
 * records.
 *
 * C99; usable from C++.
 */
#ifndef BIMIX_H
#define BIMIX_H

#include <stddef.h>
#include <stdint.h>

#if defined(_WIN32) && !defined(BIMIX_STATIC)
#if defined(BIMIX_BUILDING)
#define BIMIX_EXPORT __declspec(dllexport)
#else
#define BIMIX_EXPORT __declspec(dllimport)
#endif
#elif defined(__GNUC__)
#define BIMIX_EXPORT __attribute__((visibility("default")))
#else
#define BIMIX_EXPORT
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* The most variables of a sample (BimixD's capacity). */
#define BIMIX_MAX_VARIABLES 50
/* The longest number text of a file. */
#define BIMIX_MAX_TOKEN 64

/* The kinds of error. */
typedef enum bimix_kind {
  BIMIX_OK = 0,
  BIMIX_BAD_NUMBER = 1,       /* a token that is not a number (number 106) */
  BIMIX_NOT_ENOUGH = 2,       /* the data end before the last element */
  BIMIX_FILE = 3,             /* a file operation failed (number: the system's) */
  BIMIX_ARITHMETIC = 4,       /* a stop of the arithmetic: 200, 205, 207, 215 */
  BIMIX_NO_SPREAD = 5,        /* a variable's pooled variance is 0 (variable) */
  BIMIX_BAD_SIZE = 6,         /* a size that is not a whole number >= 1, or a total of 1 */
  BIMIX_BAD_ARGUMENT = 7,     /* a number of variables, decimals or buffer out of range */
  BIMIX_NO_MEMORY = 8         /* memory ran out */
} bimix_kind;

/* An error: its kind, its number where it has one (106; 200, 205, 207,
 * 215; the system's error number, 101 for a full disk), and where it was:
 * the file's name (empty for bytes read from memory without a name), the
 * 1-based element, the byte offset of its token, and its line and column
 * (1-based; lines end at CR, with an LF directly after a CR belonging to
 * it).  variable is the 1-based variable of a BIMIX_NO_SPREAD. */
typedef struct bimix_error {
  int kind;
  int number;
  char file[512];
  uint64_t element;
  uint64_t offset;
  uint64_t line;
  uint64_t column;
  int variable;
  char token[BIMIX_MAX_TOKEN + 1];
} bimix_error;

/* A six-byte real as stored: exponent byte (bias 129, 0 is zero), then
 * a little-endian 40-bit field with the fraction in bits 0-38 and the sign
 * in bit 39. */
typedef struct bimix_real6 {
  uint8_t bytes[6];
} bimix_real6;

/* The exact value of a number text: (negative ? -1 : 1) x digits x
 * 10^exponent, digits a decimal integer without trailing zeros ("0" for
 * zero).  0.250 is 25 x 10^-2; 1E$10 is 1 x 10^16. */
typedef struct bimix_decimal {
  int negative;
  int exponent;
  char digits[BIMIX_MAX_TOKEN + 1];
} bimix_decimal;

/* One sample's statistics as read.  corr[l][p] is the number at position p
 * of correlation line l (0-based: the matrix as the file writes it).
 * size is the sample size as BimixD takes it (truncated to a 16-bit count);
 * exact_size its exact value.  The six-byte values are given when
 * real6_status is 0; it is 205 when a value lies beyond the six-byte range
 * (real6_element says which element), and pooling such a sample as BimixD
 * does then fails with 205. */
typedef struct bimix_sample {
  int n;
  int real6_status;
  uint64_t real6_element;
  bimix_real6 means[BIMIX_MAX_VARIABLES];
  bimix_real6 sds[BIMIX_MAX_VARIABLES];
  bimix_real6 corr[BIMIX_MAX_VARIABLES][BIMIX_MAX_VARIABLES];
  uint16_t size;
  bimix_decimal exact_means[BIMIX_MAX_VARIABLES];
  bimix_decimal exact_sds[BIMIX_MAX_VARIABLES];
  bimix_decimal exact_corr[BIMIX_MAX_VARIABLES][BIMIX_MAX_VARIABLES];
  bimix_decimal exact_size;
} bimix_sample;

/* The version of the library, "MAJOR.MINOR.PATCH". */
BIMIX_EXPORT const char *bimix_version(void);

/* The message of an error kind and number ("Invalid numeric format" for
 * 106, "Division by zero" for 200, ...); never NULL. */
BIMIX_EXPORT const char *bimix_message(int kind, int number);

/* Reads a sample of n variables (1..BIMIX_MAX_VARIABLES) from the file at
 * path, by the read stage's rules; what follows the size is ignored. */
BIMIX_EXPORT int bimix_read_path(const char *path, int n, bimix_sample *sample, bimix_error *error);

/* The same from length bytes in memory; name (may be NULL) is the name that
 * an error gives. */
BIMIX_EXPORT int bimix_read_bytes(const void *bytes, size_t length, const char *name, int n,
                                  bimix_sample *sample, bimix_error *error);

/* The number of elements of the bytes up to the end of their data (at most
 * limit; one more means more), for inferring n from (n + 1)^2 elements. */
BIMIX_EXPORT int bimix_count_elements(const void *bytes, size_t length, uint64_t limit, uint64_t *count,
                                      bimix_error *error);

/* Pools two samples of the same n exactly as BimixD does; totals gets the
 * six-byte values (its exact_ fields are left as they were). */
BIMIX_EXPORT int bimix_pool_pair(const bimix_sample *first, const bimix_sample *second, bimix_sample *totals,
                                 bimix_error *error);

/* The most bytes bimix_format writes for n variables. */
BIMIX_EXPORT size_t bimix_format_capacity(int n);

/* The bytes BimixD writes for totals of n = totals->n variables, into out
 * (capacity bytes); *length their count. */
BIMIX_EXPORT int bimix_format(const bimix_sample *totals, char *out, size_t capacity, size_t *length,
                              bimix_error *error);

/* Writes length bytes to the file at path as the programs write their
 * output: a file that is replaced stays as it was until the new one is
 * complete (a temporary file in the same folder, flushed, then renamed, or
 * an existing file rewritten in place, its room reserved first, where a
 * rename would change what the name is); a failure before the file's first
 * byte changes leaves it as it was, and one after it (where no room could
 * be reserved) leaves it part-written, with the complete content in the
 * temporary file beside it where there is one.  Calls that rewrite one file
 * in place take turns.  No signal handler
 * is installed: a process killed during the write may leave the temporary
 * file. */
BIMIX_EXPORT int bimix_write_path(const char *path, const void *bytes, size_t length, bimix_error *error);

/* The exact pooling of any number of samples, one at a time, in memory
 * independent of their number (bimix-pool's). */
typedef struct bimix_pool bimix_pool;

/* A pool of n variables (0..500), or n < 0 to take n from the first sample
 * added ((n + 1)^2 elements); NULL when memory runs out. */
BIMIX_EXPORT bimix_pool *bimix_pool_new(int n);
BIMIX_EXPORT void bimix_pool_free(bimix_pool *pool);

/* Adds the sample in the file at path, or in length bytes (name for
 * errors); every number is taken exactly.  A sample that fails is not
 * added. */
BIMIX_EXPORT int bimix_pool_add_path(bimix_pool *pool, const char *path, bimix_error *error);
BIMIX_EXPORT int bimix_pool_add_bytes(bimix_pool *pool, const void *bytes, size_t length, const char *name,
                                      bimix_error *error);

/* The number of variables (-1 while not yet known) and samples added. */
BIMIX_EXPORT int bimix_pool_variables(const bimix_pool *pool);
BIMIX_EXPORT uint64_t bimix_pool_samples(const bimix_pool *pool);

/* The pooled statistics in the layout, as bimix-pool writes them with
 * `decimals` decimals (1..26): *length bytes at *text, which stay valid
 * until the pool is freed or formatted again. */
BIMIX_EXPORT int bimix_pool_format(bimix_pool *pool, int decimals, const char **text, size_t *length,
                                   bimix_error *error);

#ifdef __cplusplus
}
#endif

#endif /* BIMIX_H */

/* libbimix: read, pool and write sample statistics files with the rules
 * and the bits of the bimix programs.
 *
 * A sample statistics file holds, for n variables, the n means, the n
 * sample standard deviations (divisor N - 1), the n x n correlations line
 * by line and the sample size.  This library reads such files (from a path
 * or from bytes), pools two samples exactly as BimixD does (its 80-bit
 * arithmetic and its six-byte reals, the same bits on every build), pools
 * any number of samples exactly as bimix-pool does (every written digit
 * correct), reproduces the chain of BimixD runs, and writes results in the
 * layout (to memory, or to a path with the programs' rules for replacing a
 * file).
 *
 * It is the one door to the core for every program and package of the
 * project but BimixD and bimix themselves: bimix-pool, the web page's
 * module and the Python module are written on this header alone, so what
 * they say and compute is what a C program gets.
 *
 * Conventions of every function:
 *   - It gives back an error kind (BIMIX_OK is 0), or a pointer that is
 *     NULL on failure, and fills the bimix_error the caller passes (which
 *     may be NULL).  bimix_error_text makes the error's one-line message.
 *   - Nothing here ends the process, raises or handles a signal, writes to
 *     a console or a standard stream (but the standard input or output
 *     that a caller names with the empty path), or leaves the caller's
 *     floating-point environment changed; a fault inside the library,
 *     whatever was thrown, comes back as BIMIX_INTERNAL with its text in
 *     the error's detail, and a lack of memory as BIMIX_NO_MEMORY.
 *   - There is no state behind the functions: objects are the caller's, and
 *     different threads may use different objects at once.  An object is
 *     used by one thread at a time.
 *   - Where an error is: the line as an editor shows it (CR LF, a lone CR
 *     and a lone LF each end a line), the column counted in bytes from 1,
 *     and the byte offset counted from 1 (as cmp counts).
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

/* The most variables of a six-byte sample (BimixD's capacity). */
#define BIMIX_MAX_VARIABLES 50
/* The most variables of an exact pool (bimix-pool's). */
#define BIMIX_MAX_POOL_VARIABLES 500
/* The longest number text of a file. */
#define BIMIX_MAX_TOKEN 64
/* Pass as a number of variables to take it from the element count of the
 * first sample: (n + 1)^2 elements up to the end of its data. */
#define BIMIX_INFER (-1)

/* The kinds of error. */
typedef enum bimix_kind {
  BIMIX_OK = 0,
  BIMIX_BAD_NUMBER = 1,   /* a token that is not a number (number 106) */
  BIMIX_NOT_ENOUGH = 2,   /* the data end before the last element (ending says how) */
  BIMIX_FILE = 3,         /* a file operation failed (number: the system's; operation) */
  BIMIX_ARITHMETIC = 4,   /* a stop of BimixD's arithmetic: 200, 205, 207, 215 */
  BIMIX_NO_SPREAD = 5,    /* a variable's pooled variance is 0 (variable) */
  BIMIX_BAD_SIZE = 6,     /* a size that is not a whole number >= 1, or a total of 1 */
  BIMIX_BAD_ARGUMENT = 7, /* an argument out of range or of the wrong shape */
  BIMIX_NO_MEMORY = 8,    /* memory ran out */
  BIMIX_BAD_COUNT = 9,    /* the element count gives no number of variables (element: the count) */
  BIMIX_INTERRUPTED = 10, /* the caller's interrupt hook asked the call to stop */
  BIMIX_MISMATCH = 11,    /* samples of different numbers of variables (variables, expected) */
  BIMIX_INTERNAL = 12     /* a fault of the library itself; the message says what */
} bimix_kind;

/* The file operations of a BIMIX_FILE error. */
typedef enum bimix_operation {
  BIMIX_OP_NONE = 0,
  BIMIX_OP_OPEN = 1,
  BIMIX_OP_READ = 2,
  BIMIX_OP_CLOSE = 3,
  BIMIX_OP_CREATE = 4,
  BIMIX_OP_WRITE = 5
} bimix_operation;

/* What ended the data of a BIMIX_NOT_ENOUGH error. */
typedef enum bimix_ending {
  BIMIX_END_OF_FILE = 0,   /* the physical end of the file */
  BIMIX_END_EMPTY_LINE = 1, /* an empty line right after a number, or a second one at the start */
  BIMIX_END_CTRL_Z = 2     /* the byte 26 */
} bimix_ending;

/* The numbers of a BIMIX_BAD_SIZE error. */
typedef enum bimix_size_problem {
  BIMIX_SIZE_NOT_WHOLE = 1,   /* a sample size that is not a whole number >= 1 */
  BIMIX_SIZE_TOO_LARGE = 2,   /* a sample size of 10^19 or more */
  BIMIX_SIZE_TOTAL_OF_ONE = 3, /* a total size of 1: no sample standard deviation */
  BIMIX_SIZE_NO_WITHIN = 4     /* every sample of size 1: no pooled within-group
                                  standard deviation (N - k is 0) */
} bimix_size_problem;

/* A temporary file that a write left behind (bimix_error's leftover). */
typedef enum bimix_leftover {
  BIMIX_LEFTOVER_NONE = 0,
  BIMIX_LEFTOVER_COMPLETE = 1,   /* it holds the complete new content, beside
                                    a file that a failure after its first
                                    changed byte left part-written */
  BIMIX_LEFTOVER_NOT_REMOVED = 2 /* it could not be removed (after a success
                                    too: a folder that takes new files but
                                    lets none be removed) */
} bimix_leftover;

/* An error: its kind and number, and where it was.
 *   number     106; 200, 205, 207, 215; the system's error number (101 for
 *              a full disk); for BIMIX_BAD_SIZE a bimix_size_problem; else 0
 *   operation  for BIMIX_FILE and BIMIX_INTERRUPTED, the operation that
 *              failed or was interrupted
 *   ending     for BIMIX_NOT_ENOUGH, what ended the data
 *   file       the name of the file or sample ("-" for standard input,
 *              and for standard output where a write failed,
 *              empty for bytes without a name and for a total between the
 *              steps of a chain), cut to 4095 bytes
 *   sample     the 1-based sample of a pool or chain the error is about
 *              (0: none)
 *   variables  the number of variables the sample was read for (-1 while
 *              it was inferred)
 *   element    the 1-based element; for BIMIX_BAD_COUNT, the element count
 *   offset, line, column
 *              where its token begins, or where the missing element was
 *              looked for (for an early end, the place of what ended the
 *              data); 0 where there is no place
 *   variable   the 1-based variable of a BIMIX_NO_SPREAD
 *   expected   for BIMIX_MISMATCH, the number of variables expected; for
 *              BIMIX_BAD_COUNT, the most variables a count may give
 *   token      the token of a BIMIX_BAD_NUMBER (or of the element named)
 *   detail     for BIMIX_INTERNAL and BIMIX_BAD_ARGUMENT, what it was
 *   leftover, leftover_path
 *              for bimix_write and bimix_write_path, on every outcome
 *              (BIMIX_OK too): a temporary file that the write left behind,
 *              a bimix_leftover, and its path as the output's path names its
 *              folder, cut to 4095 bytes (empty with BIMIX_LEFTOVER_NONE);
 *              bimix_leftover_text says it in a line */
typedef struct bimix_error {
  int kind;
  int number;
  int operation;
  int ending;
  char file[4096];
  uint64_t sample;
  int variables;
  uint64_t element;
  uint64_t offset;
  uint64_t line;
  uint64_t column;
  int variable;
  int expected;
  char token[BIMIX_MAX_TOKEN + 1];
  char detail[256];
  int leftover;
  char leftover_path[4096];
} bimix_error;

/* What the caller may be told while a call works, and how it may ask the
 * call to stop.  Every member may be NULL.
 *   interrupted  asked when a signal interrupts a call that waits for a
 *                file (a pipe that delivers nothing or takes nothing, an
 *                input FIFO with no writer, an output FIFO that nobody
 *                opens for reading yet, a file rewritten in place while
 *                another writer has its turn), and between blocks of a
 *                read and of a write; nonzero makes the call give up cleanly with
 *                BIMIX_INTERRUPTED (a write gives up only before its
 *                commit point, and the earlier file stays as it was).
 *                Without it, an interrupted call is made again.  (A signal
 *                interrupts a wait only where its handler was installed
 *                without SA_RESTART, as Python installs its handlers.)
 *   note         a finding that is no error: a warning, or with checking on
 *                (bimix_pool_set_check) an impossible statistic
 *   context      passed to both */
typedef struct bimix_finding bimix_finding;
typedef struct bimix_hooks {
  int (*interrupted)(void *context);
  void (*note)(void *context, const bimix_finding *finding);
  void *context;
} bimix_hooks;

/* The severities and codes of a finding. */
typedef enum bimix_severity {
  BIMIX_WARNING = 1,   /* worth saying; the result is as asked */
  BIMIX_IMPOSSIBLE = 2 /* statistics no sample can have (checking) */
} bimix_severity;

struct bimix_finding {
  int severity;
  int code;          /* what it is; stable numbers, see bimix_finding_code */
  const char *file;  /* as in bimix_error */
  uint64_t sample;
  uint64_t element;  /* 1-based; 0 for the sample as a whole */
  const char *text;  /* the message, without the file: "element 8 of 16, ...: a correlation outside [-1, 1]" */
};

typedef enum bimix_finding_code {
  BIMIX_NOTE_SIZE_16BIT = 1,       /* a total size beyond BimixD's 16-bit counts */
  BIMIX_NOTE_TOKEN_SPLIT = 2,      /* a number longer than 64 bytes, read as two elements */
  BIMIX_NOTE_DATA_AFTER_SIZE = 3,  /* numbers after the sample size, which are ignored */
  BIMIX_CHECK_NEGATIVE_SD = 10,
  BIMIX_CHECK_CORRELATION_RANGE = 11,
  BIMIX_CHECK_DIAGONAL = 12,
  BIMIX_CHECK_ASYMMETRIC = 13,
  BIMIX_CHECK_NOT_PSD = 14,       /* no matrix within the rounding of the
                                     written decimals is positive semidefinite */
  BIMIX_CHECK_SIZE_ONE_SPREAD = 15,
  BIMIX_CHECK_NOT_PSD_AS_WRITTEN = 16 /* a warning: not positive semidefinite as
                                         written, but within the rounding of
                                         its decimals */
} bimix_finding_code;

/* The one-line message of a finding, as bimix-pool writes it after its
 * name: the file (or "sample K"), "warning: " for a warning, and its text:
 *   'a.txt': warning: element 9 of 16, mean of variable 1: 64 number bytes ...
 * snprintf-like, as bimix_error_text. */
BIMIX_EXPORT size_t bimix_finding_text(const bimix_finding *finding, char *out, size_t capacity);

/* ------------------------------------------------------------------------
 * Texts of the core: the version, messages, element names, places. */

/* The version of the library, "MAJOR.MINOR.PATCH". */
BIMIX_EXPORT const char *bimix_version(void);

/* The short text of an error kind and number ("not a number (106)",
 * "division by zero (200)", ...); never NULL.  For BIMIX_FILE it names no
 * system text: bimix_error_text does. */
BIMIX_EXPORT const char *bimix_message(int kind, int number);

/* The one-line message of an error, as bimix-pool writes it after its name:
 *   'a.txt': line 3, column 15 (byte 42): element 9 of 16, correlation of
 *   variables 1 and 2 (matrix line 1, position 2): not a number: '1,5'
 *   'b.txt': cannot open: No such file or directory (error 2)
 * with the system's own text for a system error.  Writes at most capacity
 * bytes with a terminating NUL (out may be NULL when capacity is 0); gives
 * the length of the whole message, as snprintf does. */
BIMIX_EXPORT size_t bimix_error_text(const bimix_error *error, char *out, size_t capacity);

/* The system's own number of a BIMIX_FILE error, as the system's calls
 * give it (errno; GetLastError on Windows): the error's number, but for the
 * full disk that the programs number 101, ENOSPC (ERROR_DISK_FULL on
 * Windows); 0 for an error of any other kind. */
BIMIX_EXPORT int bimix_error_system_number(const bimix_error *error);

/* The line that names a temporary file a write left behind (the error's
 * leftover), as bimix-pool writes it after its name:
 *   'out.txt' was not written whole; the complete new content is in PATH
 *   the temporary file PATH could not be removed
 * or nothing (length 0) where the write left none; snprintf-like, as
 * bimix_error_text. */
BIMIX_EXPORT size_t bimix_leftover_text(const bimix_error *error, char *out, size_t capacity);

/* The meaning of the 1-based element of a file for n variables: "mean of
 * variable 3", "standard deviation of variable 3", "correlation of
 * variables 2 and 3 (matrix line 2, position 3)", "sample size", or "beyond
 * the sample size"; written as bimix_error_text writes. */
BIMIX_EXPORT size_t bimix_element_meaning(int n, uint64_t element, char *out, size_t capacity);

/* The number of variables n of a file of count elements ((n + 1)^2, n from
 * 0 to max_variables), or -1. */
BIMIX_EXPORT int bimix_variables_of_count(uint64_t count, int max_variables);

/* The line and column (both from 1, see above) of the 1-based byte offset
 * in bytes; an offset past the end is placed after the last byte. */
BIMIX_EXPORT int bimix_locate(const void *bytes, size_t length, uint64_t offset, uint64_t *line,
                              uint64_t *column);

/* The 1-based line of bytes (lines ending as above): *start the offset
 * (from 1) of its first byte, *count its bytes without its line end, so
 * that a place's line can be shown.  A line past the last (one more than
 * the line ends) is BIMIX_BAD_ARGUMENT. */
BIMIX_EXPORT int bimix_line_span(const void *bytes, size_t length, uint64_t line, uint64_t *start,
                                 uint64_t *count);

/* ------------------------------------------------------------------------
 * Statistics: one sample as read or built, or a pooled result.
 *
 * Every value is held exactly (the value its text denotes, or the exact
 * value it was built from), with two views: the nearest double, and the
 * six-byte real that BimixD stores for it (its read stage's conversion of
 * the text).  A value whose six-byte view lies beyond the six-byte range
 * has none: pooling it as BimixD does fails with 205 at that element. */

typedef struct bimix_stats bimix_stats;

/* What a value is. */
typedef enum bimix_field {
  BIMIX_MEAN = 0,        /* i */
  BIMIX_SD = 1,          /* i */
  BIMIX_CORRELATION = 2, /* [i][j]: position i of correlation line j */
  BIMIX_SIZE = 3         /* i and j ignored */
} bimix_field;

/* Reads a sample of n variables (0..BIMIX_MAX_POOL_VARIABLES, or
 * BIMIX_INFER) from the file at path ("" for standard input), or from
 * length bytes (name, which may be NULL, for messages), by the read stage's
 * rules; what follows the size is ignored (the hooks' note is told of
 * numbers there).  Every value is taken as written, the size too: BimixD
 * takes any number as a size, and the exact pooling refuses one that is
 * not a whole number from 1 to 10^19 - 1 when it is added.  NULL on
 * failure. */
BIMIX_EXPORT bimix_stats *bimix_stats_read_path(const char *path, int n, const bimix_hooks *hooks,
                                                bimix_error *error);
BIMIX_EXPORT bimix_stats *bimix_stats_read_bytes(const void *bytes, size_t length, const char *name, int n,
                                                 const bimix_hooks *hooks, bimix_error *error);

/* A sample of n variables (0..BIMIX_MAX_POOL_VARIABLES) built from its
 * values: every value 0, the diagonal correlations 1 and the size 1 until
 * set.  NULL when memory runs out or n is out of range. */
BIMIX_EXPORT bimix_stats *bimix_stats_new(int n, bimix_error *error);

/* Sets a value from a text of the files' number syntax (of any length:
 * "0.25", "-1.5E-3", "1E$10"; what a file's reader refuses is refused with
 * BIMIX_BAD_NUMBER 106), or from the exact binary value of a finite double.
 * The six-byte view of a value set from text is the read stage's
 * conversion of that text; of a value set from a double, the double
 * narrowed to the six-byte real as BimixD narrows any extended value.  A
 * correlation [i][j] is set alone (its mirror [j][i] is a value of its
 * own, as in a file).  A result of bimix_stats_pool_pair that is changed
 * is no longer the bytes its run wrote. */
BIMIX_EXPORT int bimix_stats_set_text(bimix_stats *stats, int field, int i, int j, const char *text,
                                      bimix_error *error);
BIMIX_EXPORT int bimix_stats_set_double(bimix_stats *stats, int field, int i, int j, double value,
                                        bimix_error *error);

BIMIX_EXPORT bimix_stats *bimix_stats_copy(const bimix_stats *stats, bimix_error *error);
BIMIX_EXPORT void bimix_stats_free(bimix_stats *stats);

/* The number of variables. */
BIMIX_EXPORT int bimix_stats_variables(const bimix_stats *stats);

/* A value (indices from 1; see bimix_field):
 *   _decimal  its exact value as "[-]DIGITSE[-]EXPONENT" with no trailing
 *             zeros in DIGITS ("25E-2" for 0.250, "0E0" for zero), which
 *             Python's Decimal and R's as.numeric read; snprintf-like (an
 *             empty text for a value that is not there)
 *   _double   the nearest double (ties to even; +-HUGE_VAL beyond; a NaN
 *             for a value that is not there)
 *   _real6    the six-byte image BimixD stores; BIMIX_ARITHMETIC 205 where
 *             the value lies beyond the six-byte range
 *   _size16   the size as BimixD counts it (truncated, low 16 bits) */
BIMIX_EXPORT size_t bimix_stats_decimal(const bimix_stats *stats, int field, int i, int j, char *out,
                                        size_t capacity);
BIMIX_EXPORT double bimix_stats_double(const bimix_stats *stats, int field, int i, int j);
/* A value as text, for a person to read (field and indices as above):
 *   decimals 1..26  rounded once to that many decimals, as
 *                   bimix_stats_format_exact writes it (without the
 *                   field's blanks, and without the blank of a positive
 *                   scientific form; the size as a size is written)
 *   decimals 0      its exact value in full: positional ("0.25", "-1500",
 *                   "0") while that takes at most 40 digits, else
 *                   "1.25E+4931", "-3E-4998"
 * snprintf-like (an empty text for a value that is not there or decimals
 * out of range). */
BIMIX_EXPORT size_t bimix_stats_text(const bimix_stats *stats, int field, int i, int j, int decimals, char *out,
                                     size_t capacity);
BIMIX_EXPORT int bimix_stats_real6(const bimix_stats *stats, int field, int i, int j, uint8_t bytes[6],
                                   bimix_error *error);
BIMIX_EXPORT int bimix_stats_size16(const bimix_stats *stats, uint16_t *size, bimix_error *error);

/* Whether two samples hold the same values exactly (1) or not (0). */
BIMIX_EXPORT int bimix_stats_equal(const bimix_stats *a, const bimix_stats *b);

/* Two samples pooled exactly as one BimixD run pools them (its read stage's
 * six-byte values, its 80-bit pooling, its stops 200, 205, 207, 215), and
 * the totals as that run writes them, read again: the result's values are
 * those of its written text, so a result used as the next input is that
 * text read back, and pooling results in turn is the chain of BimixD runs.
 * n is at most BIMIX_MAX_VARIABLES and at least 1.  NULL on failure. */
BIMIX_EXPORT bimix_stats *bimix_stats_pool_pair(const bimix_stats *first, const bimix_stats *second,
                                                bimix_error *error);

/* The layout of a sample or result:
 *   _bimixd  the bytes BimixD writes for these statistics as its totals
 *            (for a result of bimix_stats_pool_pair, its very bytes; for any
 *            other sample, its six-byte values through BimixD's format,
 *            which fails with 205 as BimixD's read would)
 *   _exact   every value rounded once to `decimals` decimals (1..26), ties
 *            to even, in bimix-pool's field of decimals + 3 (from 10^36 on
 *            in the scientific form), the diagonal as held; the size, when
 *            it is a whole number below 10^36, in plain digits as a total
 *            size is written, any other as the values are
 * The text goes to out (capacity bytes; no NUL); *length its count.  With
 * out NULL or too small, *length is the room needed and the call gives
 * BIMIX_BAD_ARGUMENT. */
BIMIX_EXPORT int bimix_stats_format_bimixd(const bimix_stats *stats, char *out, size_t capacity, size_t *length,
                                           bimix_error *error);
BIMIX_EXPORT int bimix_stats_format_exact(const bimix_stats *stats, int decimals, char *out, size_t capacity,
                                          size_t *length, bimix_error *error);

/* An image of a sample: every value exactly with its six-byte view, the
 * name it was read under and, for a result of bimix_stats_pool_pair, the
 * bytes its run wrote; so a sample stored (Python's pickle, a copy sent to
 * another process) is made again as it was, by any build of this release.
 * bimix_stats_image writes it as the _format calls write their text (out
 * of capacity bytes, no NUL; *length its count; out NULL or too small:
 * *length the room needed, BIMIX_BAD_ARGUMENT); bimix_stats_from_image makes
 * the sample again, or gives BIMIX_BAD_ARGUMENT for bytes that are no such
 * image. */
BIMIX_EXPORT int bimix_stats_image(const bimix_stats *stats, char *out, size_t capacity, size_t *length,
                                   bimix_error *error);
BIMIX_EXPORT bimix_stats *bimix_stats_from_image(const void *bytes, size_t length, bimix_error *error);

/* ------------------------------------------------------------------------
 * The exact pooling of any number of samples (bimix-pool's), one at a
 * time, in memory independent of their number. */

typedef struct bimix_pool bimix_pool;

/* A pool of n variables (0..BIMIX_MAX_POOL_VARIABLES), or BIMIX_INFER (any
 * n below 0, as release 1.0 took it) to take n from the first sample added;
 * NULL when memory runs out or n is out of range. */
BIMIX_EXPORT bimix_pool *bimix_pool_new(int n);
/* bimix_pool_new that says why it failed: BIMIX_BAD_ARGUMENT for an n
 * beyond BIMIX_MAX_POOL_VARIABLES, BIMIX_NO_MEMORY. */
BIMIX_EXPORT bimix_pool *bimix_pool_create(int n, bimix_error *error);
BIMIX_EXPORT void bimix_pool_free(bimix_pool *pool);

/* The hooks of the pool's calls (copied; NULL for none). */
BIMIX_EXPORT void bimix_pool_set_hooks(bimix_pool *pool, const bimix_hooks *hooks);

/* With checking on, every sample added is checked for impossible
 * statistics, each finding given to the hooks' note with severity
 * BIMIX_IMPOSSIBLE; bimix_pool_impossible counts them.  The check knows
 * that written numbers are rounded: a correlation matrix is impossible only
 * when no matrix within half a unit of the last written place of each of
 * its cells is positive semidefinite; one that is not positive semidefinite
 * as written but may be so within that rounding is a warning
 * (BIMIX_CHECK_NOT_PSD_AS_WRITTEN), not counted.  Two mirror cells are
 * impossible when they differ by more than their rounding allows. */
BIMIX_EXPORT void bimix_pool_set_check(bimix_pool *pool, int on);
BIMIX_EXPORT uint64_t bimix_pool_impossible(const bimix_pool *pool);

/* Adds the sample in the file at path ("" for standard input), in length
 * bytes (name for messages), or a sample held: every number taken exactly.
 * A sample that fails is not added; the error's sample is its index. */
BIMIX_EXPORT int bimix_pool_add_path(bimix_pool *pool, const char *path, bimix_error *error);
BIMIX_EXPORT int bimix_pool_add_bytes(bimix_pool *pool, const void *bytes, size_t length, const char *name,
                                      bimix_error *error);
BIMIX_EXPORT int bimix_pool_add_stats(bimix_pool *pool, const bimix_stats *stats, bimix_error *error);

/* The number of variables (-1 while not yet known) and samples added. */
BIMIX_EXPORT int bimix_pool_variables(const bimix_pool *pool);
BIMIX_EXPORT uint64_t bimix_pool_samples(const bimix_pool *pool);

/* The pooled statistics in the layout with `decimals` decimals (1..26):
 * *length bytes at *text, valid until the pool is freed or formatted again.
 * A total beyond 65535 is told to the hooks (BIMIX_NOTE_SIZE_16BIT). */
BIMIX_EXPORT int bimix_pool_format(bimix_pool *pool, int decimals, const char **text, size_t *length,
                                   bimix_error *error);

/* The same result as statistics: its text read back, so it is pooled again
 * as its written text would be.  Every text of bimix_pool_format is an
 * input again: the fixed form is chosen only for values whose rounded text
 * stays below 10^36 (at most 64 bytes), and for n = 0 the two lines without
 * values hold a blank each, so that they are no empty lines. */
BIMIX_EXPORT bimix_stats *bimix_pool_result(bimix_pool *pool, int decimals, bimix_error *error);

/* Adds every sample of from to pool, exactly as if each had been added to
 * pool itself: pools summed apart (in threads, in processes) and merged in
 * any order give the same result to the last bit.  from is not changed.
 * BIMIX_MISMATCH when both know their numbers of variables and these
 * differ; a pool without a sample takes from's n; an empty from changes
 * nothing.  The impossible findings counted add up too. */
BIMIX_EXPORT int bimix_pool_merge(bimix_pool *pool, const bimix_pool *from, bimix_error *error);

/* Which statistics a result gives:
 *   BIMIX_JOINED  those of the joined sample, as bimix_pool_format: the
 *                 standard deviations and covariances with divisor N - 1 (N
 *                 the total size), the correlations of the joined sample
 *   BIMIX_WITHIN  the pooled within-group statistics of the k samples: the
 *                 covariance sum (N_f - 1) r_f s_fi s_fj / (N - k), the
 *                 standard deviation sqrt(sum (N_f - 1) s_f^2 / (N - k)),
 *                 and the correlation of that covariance matrix
 * The means are the joined sample's in both. */
typedef enum bimix_statistics {
  BIMIX_JOINED = 0,
  BIMIX_WITHIN = 1
} bimix_statistics;

/* The forms of a result:
 *   BIMIX_FORM_LAYOUT  the layout of a sample statistics file, as
 *                      bimix_pool_format writes it (names are not used)
 *   BIMIX_FORM_CSV     a table of one row per variable (RFC 4180, CR LF):
 *                        variable,size,df,mean,sd,cor_NAME1..cor_NAMEn,cov_NAME1..cov_NAMEn
 *                      where size is N, df the divisor (N - 1 or N - k),
 *                      and the row of variable j holds the cells [i][j]
 *                      (position i of correlation line j) of the
 *                      correlation and covariance matrices
 *   BIMIX_FORM_JSON    one object (UTF-8, LF):
 *                        {"statistics": "joined" or "within", "variables": [...],
 *                         "samples": k, "size": N, "df": ..., "decimals": D,
 *                         "mean": [...], "sd": [...],
 *                         "correlation": [[...]], "covariance": [[...]],
 *                         "decimal": {the same keys from "size" on, as strings}}
 *                      where correlation[j - 1][i - 1] is the cell [i][j]
 * Every value is rounded once to `decimals` decimals (1..26), ties to even,
 * in the layout's fixed or scientific form (the covariances too, exact, not
 * made from the rounded values); the JSON numbers are those texts, and
 * "decimal" gives each as a string.  In CSV and JSON a variable without
 * spread is no error: its correlations (its diagonal too) are empty fields
 * or null, the rest is written.  A total size of 1 (BIMIX_JOINED) or of k
 * (BIMIX_WITHIN) is BIMIX_BAD_SIZE in every form.  names: NULL for x1, x2,
 * ..., or n texts of UTF-8, none empty, all different (else
 * BIMIX_BAD_ARGUMENT).  *length bytes at *text, valid until the pool is
 * freed or formatted again; the layout tells the hooks of a total beyond
 * 65535 as bimix_pool_format does. */
typedef enum bimix_form {
  BIMIX_FORM_LAYOUT = 0,
  BIMIX_FORM_CSV = 1,
  BIMIX_FORM_JSON = 2
} bimix_form;

BIMIX_EXPORT int bimix_pool_format_as(bimix_pool *pool, int form, int statistics, int decimals,
                                      const char *const *names, const char **text, size_t *length,
                                      bimix_error *error);

/* ------------------------------------------------------------------------
 * The chain of BimixD runs (bimix-pool --chain):
 *   BimixD n f1 f2 t;  BimixD n t f3 t y;  ...
 * each step reading its two inputs in lock step as the run does, so that a
 * stop is the one the chain meets first. */

typedef struct bimix_chain bimix_chain;

/* A chain of n variables (0..BIMIX_MAX_VARIABLES, or BIMIX_INFER to take n
 * from the first file's element count); NULL when memory runs out or n is
 * out of range. */
BIMIX_EXPORT bimix_chain *bimix_chain_new(int n);
/* bimix_chain_new that says why it failed: BIMIX_BAD_ARGUMENT for an n out
 * of range, BIMIX_NO_MEMORY. */
BIMIX_EXPORT bimix_chain *bimix_chain_create(int n, bimix_error *error);
BIMIX_EXPORT void bimix_chain_free(bimix_chain *chain);
BIMIX_EXPORT void bimix_chain_set_hooks(bimix_chain *chain, const bimix_hooks *hooks);

/* Adds the next file (path "" for standard input, or bytes, or a sample
 * held); from the second on, each runs one step.  A step that stops gives
 * its error and ends the chain: later adds give the same error again, and
 * so do bimix_chain_format and _result.  The stopping step is
 * bimix_chain_steps + 1; the error's sample is the index of the file it is
 * about: for a stop of the pooling, the file the step adds, which the error
 * names; for a failure of the step before's total as it is read back (the
 * two empty lines of n = 0, or a value written so near the end of the
 * six-byte range that it reads back beyond it), the file the step adds, and
 * no name.  A file that cannot be opened, an interrupt, and a first file
 * whose count gives no n end the chain when they are added; every other
 * failure of an input is the step's, in the order in which the run meets
 * it. */
BIMIX_EXPORT int bimix_chain_add_path(bimix_chain *chain, const char *path, bimix_error *error);
BIMIX_EXPORT int bimix_chain_add_bytes(bimix_chain *chain, const void *bytes, size_t length, const char *name,
                                       bimix_error *error);
BIMIX_EXPORT int bimix_chain_add_stats(bimix_chain *chain, const bimix_stats *stats, bimix_error *error);

/* The steps run, and the last total: its bytes (valid until the chain is
 * freed or added to) or as statistics. */
BIMIX_EXPORT uint64_t bimix_chain_steps(const bimix_chain *chain);
BIMIX_EXPORT int bimix_chain_format(bimix_chain *chain, const char **text, size_t *length, bimix_error *error);
BIMIX_EXPORT bimix_stats *bimix_chain_result(bimix_chain *chain, bimix_error *error);

/* ------------------------------------------------------------------------
 * Writing a result. */

/* Writes length bytes to the file at path ("" for standard output) as the
 * programs write their output: a file that is replaced stays as it was
 * until the new one is complete (a temporary file in the same folder,
 * flushed, then renamed, or an existing file rewritten in place, its room
 * reserved first, where a rename would change what the name is); a failure
 * or an interrupt before the file's first byte changes leaves it as it was,
 * and a failure after it (where no room could be reserved) leaves it
 * part-written, with the complete content in the temporary file beside it
 * where there is one.  Calls that rewrite one file in place take turns.  No
 * signal handler is installed: a process killed during the write may leave
 * the temporary file.  A temporary file that stays (the complete content
 * after such a failure, or one that could not be removed, also after a
 * success) is named in the error's leftover and leftover_path, which the
 * call fills on every outcome. */
BIMIX_EXPORT int bimix_write(const char *path, const void *bytes, size_t length, const bimix_hooks *hooks,
                             bimix_error *error);

/* bimix_write without hooks (release 1.0's call). */
BIMIX_EXPORT int bimix_write_path(const char *path, const void *bytes, size_t length, bimix_error *error);

/* ------------------------------------------------------------------------
 * The records of release 1.0, kept for its callers: a sample in a record
 * of fixed capacity (BIMIX_MAX_VARIABLES), read and pooled as BimixD does.
 * New code uses bimix_stats. */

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

/* Reads a sample of n variables (1..BIMIX_MAX_VARIABLES, or BIMIX_INFER)
 * from the file at path ("" for standard input), or from length bytes
 * (name may be NULL). */
BIMIX_EXPORT int bimix_read_path(const char *path, int n, bimix_sample *sample, bimix_error *error);
BIMIX_EXPORT int bimix_read_bytes(const void *bytes, size_t length, const char *name, int n,
                                  bimix_sample *sample, bimix_error *error);

/* The number of elements of the bytes up to the end of their data (at most
 * limit; one more means more). */
BIMIX_EXPORT int bimix_count_elements(const void *bytes, size_t length, uint64_t limit, uint64_t *count,
                                      bimix_error *error);

/* Pools two samples of the same n exactly as BimixD does; totals gets the
 * six-byte values as the run computes them (its exact_ fields are left as
 * they were).  (bimix_stats_pool_pair also reads them back as written.) */
BIMIX_EXPORT int bimix_pool_pair(const bimix_sample *first, const bimix_sample *second, bimix_sample *totals,
                                 bimix_error *error);

/* The most bytes bimix_format writes for n variables. */
BIMIX_EXPORT size_t bimix_format_capacity(int n);

/* The bytes BimixD writes for totals of n = totals->n variables, into out
 * (at least the length of the text); *length their count. */
BIMIX_EXPORT int bimix_format(const bimix_sample *totals, char *out, size_t capacity, size_t *length,
                              bimix_error *error);

#ifdef __cplusplus
}
#endif

#endif /* BIMIX_H */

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
  BIMIX_INTERNAL = 12,    /* a fault of the library itself; the message says what */
  BIMIX_BAD_VALUE = 13,   /* a value of raw data that is not summed (number: a bimix_value_problem) */
  BIMIX_BAD_TABLE = 14,   /* a table of raw data that breaks its rules (number: a bimix_table_problem) */
  BIMIX_BAD_STATE = 15    /* bytes that are no summary state this library reads (number: a bimix_state_problem) */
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
  BIMIX_SIZE_NO_WITHIN = 4,    /* every sample of size 1: no pooled within-group
                                  standard deviation (N - k is 0) */
  BIMIX_SIZE_NO_ROWS = 5,      /* a summary of no rows */
  BIMIX_SIZE_TOO_MANY = 6      /* a summary of more than 2^64 - 1 rows */
} bimix_size_problem;

/* The numbers of a BIMIX_BAD_VALUE error. */
typedef enum bimix_value_problem {
  BIMIX_VALUE_NOT_A_NUMBER = 1, /* a text that is not a number (token: the text) */
  BIMIX_VALUE_MISSING = 2,      /* a missing value: an empty text, NA, NaN or nan, or a NaN */
  BIMIX_VALUE_INFINITE = 3      /* an infinity (inf, infinity in any case; a double's) */
} bimix_value_problem;

/* The numbers of a BIMIX_BAD_TABLE error. */
typedef enum bimix_table_problem {
  BIMIX_TABLE_QUOTE_IN_FIELD = 1, /* a quote in a field that does not begin with one */
  BIMIX_TABLE_AFTER_QUOTE = 2,    /* a byte after a closing quote that does not end the field */
  BIMIX_TABLE_OPEN_QUOTE = 3,     /* a quoted field still open at the end of the file */
  BIMIX_TABLE_FIELD_COUNT = 4,    /* a record of another number of fields (variables: found, expected: the first record's) */
  BIMIX_TABLE_NO_COLUMN = 5,      /* no column of the name (detail: the name) */
  BIMIX_TABLE_TWO_COLUMNS = 6,    /* two columns of the name (detail: the name) */
  BIMIX_TABLE_NO_NUMBERS = 7,     /* no column holds numbers */
  BIMIX_TABLE_EMPTY = 8,          /* a file without a header */
  BIMIX_TABLE_LONG_RECORD = 9     /* a record of more than 256 MB (a quote not closed?) */
} bimix_table_problem;

/* The numbers of a BIMIX_BAD_STATE error. */
typedef enum bimix_state_problem {
  BIMIX_STATE_NOT_A_STATE = 1,   /* bytes that do not begin as a summary's state */
  BIMIX_STATE_VERSION = 2,       /* a state of another version (detail says which) */
  BIMIX_STATE_DAMAGED = 3        /* a state whose lengths or check are not as written */
} bimix_state_problem;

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
 *   variable   the 1-based variable of a BIMIX_NO_SPREAD; the 1-based
 *              variable of a summary's BIMIX_BAD_VALUE, or the field of a
 *              table's
 *   expected   for BIMIX_MISMATCH, the number of variables expected; for
 *              BIMIX_BAD_COUNT, the most variables a count may give; for
 *              BIMIX_TABLE_FIELD_COUNT, the fields of the file's first
 *              record (and variables the fields found)
 *   token      the token of a BIMIX_BAD_NUMBER (or of the element named);
 *              the text of a BIMIX_BAD_VALUE
 *   detail     for BIMIX_INTERNAL and BIMIX_BAD_ARGUMENT, what it was; for
 *              BIMIX_BAD_VALUE and BIMIX_BAD_TABLE, the column's name; for
 *              BIMIX_BAD_STATE, what the bytes are
 *   leftover, leftover_path
 *              for bimix_write and bimix_write_path, on every outcome
 *              (BIMIX_OK too): a temporary file that the write left behind,
 *              a bimix_leftover, and its path as the output's path names its
 *              folder, cut to 4095 bytes (empty with BIMIX_LEFTOVER_NONE);
 *              bimix_leftover_text says it in a line
 *
 * For the raw data of a summary or a table, element is the 1-based row
 * (of the rows given to the call, or of the table's file, its header not
 * counted), and a table's line, column and offset are where the field or
 * the record begins. */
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
  BIMIX_NOTE_ONE_ROW = 4,          /* a summary of one row: its SDs and correlations are written as 0 */
  BIMIX_NOTE_NO_SPREAD = 5,        /* a summarised variable without spread: its correlations are written as 0 */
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
 * Summaries of raw data: the sample statistics of rows of observations,
 * exactly, and mergeable.
 *
 * A summary of n variables takes rows of n observations: texts (the value
 * each text denotes by the files' number syntax, exactly, at any length)
 * or doubles (each one's exact binary value).  A row is a sample of size 1
 * whose standard deviations are 0, so the summary's state is the exact
 * pooling's own sums (bimix_pool's): the count of rows, and per variable i
 * and pair i <= j the integers sum x_i and sum x_i x_j at one scale per
 * variable, 10^-D 2^-B, the finest that its values need (D the most places
 * after the point of its texts' last digits, B the most of its doubles'
 * last bits).  The order of the rows and how they are split among
 * summaries that are merged change nothing, not even a byte of the saved
 * state; the finish rounds each written value once, and is bimix-pool's.
 *
 * The statistics are those of the rows as one sample: the means, the
 * standard deviations with the divisor N - 1, the correlations and the size
 * N.  Where raw data leave them undefined the finish writes numbers that
 * pool exactly, and tells the hooks' note: a summary of one row has
 * standard deviations and correlations 0 (BIMIX_NOTE_ONE_ROW), and a
 * variable whose values are all equal the standard deviation 0 and
 * correlations 0 (BIMIX_NOTE_NO_SPREAD).  A sample's correlations are
 * weighed by (N - 1) s_i s_j when it is pooled, which is 0 there. */

typedef struct bimix_summary bimix_summary;

/* The most variables of a summary. */
#define BIMIX_MAX_SUMMARY_VARIABLES 500

/* A summary of n variables (0..BIMIX_MAX_SUMMARY_VARIABLES) without rows;
 * names, when not NULL, are the variables' n names (copied), which a merge
 * and a loaded state must have too.  NULL on failure. */
BIMIX_EXPORT bimix_summary *bimix_summary_new(int n, const char *const *names, bimix_error *error);
BIMIX_EXPORT bimix_summary *bimix_summary_copy(const bimix_summary *summary, bimix_error *error);
BIMIX_EXPORT void bimix_summary_free(bimix_summary *summary);

/* The number of variables; a variable's name (1-based; NULL without
 * names); the rows summarised, and the rows left out for a missing value. */
BIMIX_EXPORT int bimix_summary_variables(const bimix_summary *summary);
BIMIX_EXPORT const char *bimix_summary_name(const bimix_summary *summary, int i);
BIMIX_EXPORT uint64_t bimix_summary_rows(const bimix_summary *summary);
BIMIX_EXPORT uint64_t bimix_summary_dropped(const bimix_summary *summary);

/* With drop on, a row that holds a missing value (an empty text, NA, NaN or
 * nan; a NaN double) is left out and counted; off (the default), it is the
 * error BIMIX_BAD_VALUE BIMIX_VALUE_MISSING. */
BIMIX_EXPORT void bimix_summary_set_drop_missing(bimix_summary *summary, int drop);

/* Adds one row of n texts: texts[k] of lengths[k] bytes, or up to its NUL
 * when lengths is NULL.  Blanks around a text are passed over; a text that
 * is not a number is the error BIMIX_BAD_VALUE, and so is an infinity; the
 * row is then not added. */
BIMIX_EXPORT int bimix_summary_add_texts(bimix_summary *summary, const char *const *texts, const size_t *lengths,
                                         bimix_error *error);

/* Adds `rows` rows of n doubles: observation k of row r at
 * values[r * row_stride + k * column_stride] (strides in doubles, either
 * sign; a C array of rows has n and 1, a column-major one 1 and rows).  A
 * NaN is a missing value; an infinity is an error.  On an error the rows
 * before the failing one (its 1-based index in the error's element) are
 * added. */
BIMIX_EXPORT int bimix_summary_add_doubles(bimix_summary *summary, const double *values, size_t rows,
                                           ptrdiff_t row_stride, ptrdiff_t column_stride, bimix_error *error);

/* A column of rows for bimix_summary_add_columns: doubles (row r's value at
 * doubles[r * stride], stride in doubles) or, where doubles is NULL, texts
 * (row r's texts[r], of lengths[r] bytes or, with lengths NULL, up to its
 * NUL; a NULL text is a missing value). */
typedef struct bimix_column {
  const double *doubles;
  ptrdiff_t stride;
  const char *const *texts;
  const size_t *lengths;
} bimix_column;

/* Adds `rows` rows given as n columns, each of doubles or of texts (a
 * table's columns as they are held), taken as bimix_summary_add_doubles and
 * bimix_summary_add_texts take them.  On an error the rows before the
 * failing one (its 1-based index in the error's element) are added. */
BIMIX_EXPORT int bimix_summary_add_columns(bimix_summary *summary, size_t rows, const bimix_column *columns,
                                           bimix_error *error);

/* What a text of raw data is, as a summary takes it: a number (the files'
 * number syntax at any length, with a digit before any exponent, blanks
 * around it aside), a missing value (an empty text, NA, NaN, nan, or NULL),
 * an infinity (inf or infinity in any case, with an optional sign), or not
 * a number. */
typedef enum bimix_text_kind {
  BIMIX_TEXT_NUMBER = 0,
  BIMIX_TEXT_MISSING = 1,
  BIMIX_TEXT_INFINITE = 2,
  BIMIX_TEXT_NOT_A_NUMBER = 3
} bimix_text_kind;

BIMIX_EXPORT int bimix_classify_text(const char *text, size_t length);

/* Adds the rows of from to into, exactly: both must have the same number
 * of variables and the same names (BIMIX_MISMATCH). */
BIMIX_EXPORT int bimix_summary_merge(bimix_summary *into, const bimix_summary *from, bimix_error *error);

/* The state as bytes, the same on every build and processor, into out
 * (capacity bytes), *length their count; with out NULL or too small,
 * *length is the room needed and the call gives BIMIX_BAD_ARGUMENT.
 *
 * The bytes of version 1: every whole number unsigned and little-endian
 * (u8, u32, u64); a big integer is a u8 sign (0 for zero or more, 1 below
 * zero), a u32 count L and the L bytes of its magnitude, the lowest first,
 * with no zero byte at the top (zero: sign 0, L 0).
 *   "BIMIXSUM"           8 bytes
 *   version              u32, 1
 *   n                    u32
 *   rows                 u64, the rows summarised
 *   dropped              u64, the rows left out for a missing value
 *   named                u8, 1 when the variables have names
 *   names (when named)   n times: u32 length and the name's bytes
 *   scales               n times: u32 D and u32 B, each variable's scale
 *                        10^-D 2^-B
 *   sums                 n big integers: sum x_i 10^D_i 2^B_i
 *   products             n (n + 1) / 2 big integers, for j = 1..n and
 *                        i = 1..j: sum x_i x_j 10^(D_i + D_j) 2^(B_i + B_j)
 *   check                u32, the CRC-32 of every byte before it (the
 *                        polynomial of zlib's and PNG's)
 * Nothing follows the check.  The same rows give the same bytes, however
 * they were split, merged and ordered. */
BIMIX_EXPORT int bimix_summary_save(const bimix_summary *summary, void *out, size_t capacity, size_t *length,
                                    bimix_error *error);

/* A summary from a saved state of n variables (BIMIX_INFER: any).  A state
 * of another version, damaged bytes and bytes that are no state are
 * BIMIX_BAD_STATE; a state of another n is BIMIX_MISMATCH. */
BIMIX_EXPORT bimix_summary *bimix_summary_load(const void *bytes, size_t length, int n, bimix_error *error);

/* The statistics of the rows, each value rounded once to `decimals`
 * decimals (1..26), ties to even, in a form of bimix_pool_format_as: the
 * layout (BIMIX_FORM_LAYOUT), CSV or JSON with the summary's names (x1, x2,
 * ... without), the joined sample's statistics of one sample; in CSV and
 * JSON the correlations of a variable without spread (and of one row) are
 * empty or null, and one row's standard deviations and covariances 0, as
 * in the layout.  The text goes to out as bimix_stats_format_exact gives
 * it.  No rows is BIMIX_BAD_SIZE BIMIX_SIZE_NO_ROWS.  The hooks' note
 * (hooks may be NULL) is told what is undefined (see above). */
BIMIX_EXPORT int bimix_summary_format(const bimix_summary *summary, int form, int decimals,
                                      const bimix_hooks *hooks, char *out, size_t capacity, size_t *length,
                                      bimix_error *error);

/* The same statistics as a sample: the layout's text read back.  NULL on
 * failure. */
BIMIX_EXPORT bimix_stats *bimix_summary_stats(const bimix_summary *summary, int decimals, bimix_error *error);

/* ------------------------------------------------------------------------
 * Tables of raw data: CSV and TSV files summarised, per group.
 *
 * The byte rules are RFC 4180's with any one-byte delimiter: a record is a
 * line (CR LF, CR or LF ends it; empty lines are passed over); a field that
 * begins with a quote runs to the next quote that is not doubled, line ends
 * and delimiters included, and "" in it is one quote; a quote in another
 * field is an error, and so is a byte after a closing quote that does not
 * end the field.  Every record has the fields of the file's first.  A UTF-8
 * byte order mark at the start is passed over.
 *
 * The columns: the first record names them (or, with no_header, they are
 * named "1", "2", ...).  The variables are the columns asked for, in that
 * order, or every column but the group column whose first value that is
 * not missing, among the first 1000 data rows of the first file, is a
 * number.  Every later file must have them (anywhere among its columns).
 * A chosen field is taken as bimix_summary_add_texts takes a text; the
 * group column's text, its bytes as they are, names the row's group, and
 * its missing value is a missing value of the row.  The groups are given in
 * the order of their values' bytes.
 *
 * A file is read in pieces of whole records: bimix_table_add_path reads it
 * all; or bimix_table_open_path, then bimix_table_next_piece until it
 * gives NULL, each piece summarised (by any thread) into a part of the
 * table with bimix_table_add_piece and accounted in its order with
 * bimix_table_account, which gives the first failure of the file with its
 * row and line; the parts are then merged into the table.  The result is
 * the same for every number of parts and every split. */

typedef struct bimix_table bimix_table;
typedef struct bimix_table_piece bimix_table_piece;

typedef struct bimix_table_options {
  int delimiter;               /* the byte between fields; 0 for ',' */
  int no_header;               /* nonzero: no header; the columns are "1", "2", ... */
  const char *const *columns;  /* the variables' columns (column_count names), or NULL */
  size_t column_count;
  const char *by;              /* the group column, or NULL for one group */
  int drop_missing;            /* nonzero: a row with a missing value is left out and counted */
} bimix_table_options;

/* The data rows that choose a table's columns when none are asked for. */
#define BIMIX_TABLE_LOOKAHEAD 1000

/* The columns that a table chooses when none are asked for, from its first
 * data rows: of `columns` columns, whose texts of `rows` rows are given row
 * by row (texts[r * columns + k], of lengths[...] bytes or up to its NUL;
 * NULL for a missing value), chosen[k] is 1 when column k's first value
 * that is not missing, among the first BIMIX_TABLE_LOOKAHEAD rows, is a
 * number or an infinity, else 0 (a table's group column is never chosen:
 * the caller leaves it out). */
BIMIX_EXPORT int bimix_table_choose_columns(size_t rows, size_t columns, const char *const *texts,
                                            const size_t *lengths, int *chosen, bimix_error *error);

/* A table with these options (NULL: the defaults).  NULL on failure. */
BIMIX_EXPORT bimix_table *bimix_table_new(const bimix_table_options *options, bimix_error *error);
BIMIX_EXPORT void bimix_table_free(bimix_table *table);

/* Reads a whole file (path "" for standard input), or bytes (name for
 * messages), into the table. */
BIMIX_EXPORT int bimix_table_add_path(bimix_table *table, const char *path, const bimix_hooks *hooks,
                                      bimix_error *error);
BIMIX_EXPORT int bimix_table_add_bytes(bimix_table *table, const void *bytes, size_t length, const char *name,
                                       bimix_error *error);

/* Opens a file and reads its header (the first file fixes the variables);
 * the hooks are asked while it is read. */
BIMIX_EXPORT int bimix_table_open_path(bimix_table *table, const char *path, const bimix_hooks *hooks,
                                       bimix_error *error);

/* The next piece of about size bytes of whole records of the file open;
 * NULL at its end (the file is closed, and the error's kind is BIMIX_OK) or
 * on a failure. */
BIMIX_EXPORT bimix_table_piece *bimix_table_next_piece(bimix_table *table, size_t size, bimix_error *error);
BIMIX_EXPORT void bimix_table_piece_free(bimix_table_piece *piece);

/* The bytes of the files read so far. */
BIMIX_EXPORT uint64_t bimix_table_bytes_read(const bimix_table *table);

/* An empty part of the table, once its variables are known (after the
 * first open), for a thread that adds pieces. */
BIMIX_EXPORT bimix_table *bimix_table_part(const bimix_table *table, bimix_error *error);

/* Summarises the piece into a part (or into the table itself); its outcome
 * stays with the piece for bimix_table_account. */
BIMIX_EXPORT int bimix_table_add_piece(bimix_table *part, bimix_table_piece *piece, bimix_error *error);

/* Accounts a summarised piece, in the order the table gave the pieces:
 * gives the piece's failure, placed in its file, and counts its rows. */
BIMIX_EXPORT int bimix_table_account(bimix_table *table, const bimix_table_piece *piece, bimix_error *error);

/* Adds the groups of a part to the table (the part is emptied). */
BIMIX_EXPORT int bimix_table_merge(bimix_table *table, bimix_table *part, bimix_error *error);

/* The variables (-1 before the first open) and their names (1-based). */
BIMIX_EXPORT int bimix_table_variables(const bimix_table *table);
BIMIX_EXPORT const char *bimix_table_variable_name(const bimix_table *table, int i);

/* The columns of the file opened last, as its header names them (or "1",
 * "2", ... with no_header): their number (0 before a header was read) and
 * the name of column i (1-based), every column and not only the chosen
 * ones, so that a caller can offer them as the variables or the group
 * column. */
BIMIX_EXPORT size_t bimix_table_columns(const bimix_table *table);
BIMIX_EXPORT const char *bimix_table_column_name(const bimix_table *table, size_t i);

/* The groups (one without a group column, once a row was summarised), the
 * value of group k (0-based; *length its bytes), its summary (owned by the
 * table), and the rows left out for a missing value. */
BIMIX_EXPORT size_t bimix_table_groups(const bimix_table *table);
BIMIX_EXPORT const char *bimix_table_group_value(const bimix_table *table, size_t k, size_t *length);
BIMIX_EXPORT const bimix_summary *bimix_table_group(const bimix_table *table, size_t k);
BIMIX_EXPORT uint64_t bimix_table_dropped(const bimix_table *table);

/* The file names of the groups, each made from its value so that it is a
 * plain name on every system (see bimix-summarize(1)), with extension
 * (".txt"), into out (capacity bytes, a NUL after them); gives the length.
 * bimix_table_index gives the index of the groups: a CSV text of group,
 * file and rows, as bimix_summary_format gives a text. */
BIMIX_EXPORT size_t bimix_table_group_file(const bimix_table *table, size_t k, const char *extension, char *out,
                                           size_t capacity);
BIMIX_EXPORT int bimix_table_index(const bimix_table *table, const char *extension, char *out, size_t capacity,
                                   size_t *length, bimix_error *error);

/* The file name of the index of the groups, beside the groups' files. */
BIMIX_EXPORT const char *bimix_table_index_file(void);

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

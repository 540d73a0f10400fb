/* Every bimix_ entry point started cold from 2 to 8 threads at once.
 *
 *   threads_test
 *
 * writes its sample files into a fresh temporary folder, then for
 * each case below computes the single-thread result in a process of its own
 * (threads_test FOLDER reference CASE) and runs the case in each of 2 to 8
 * threads of another fresh process (threads_test FOLDER run CASE T), all of
 * them released together by a barrier before their first call: no table of
 * the library is warm in either, so a table that is filled on first use, or
 * any state shared behind the functions, shows as a thread whose result
 * differs, as a crash, or under ThreadSanitizer as a race.  Every case
 * writes what it got (texts, values in hex, error messages) into its
 * thread's buffer; a thread's buffer must be the reference byte for byte.
 * Exits 0 when every run agreed, else 1 with the differences on standard
 * error. */
#define _POSIX_C_SOURCE 200809L
#include <bimix.h>
#include <errno.h>
#include <pthread.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#define MAX_THREADS 8

/* ------------------------------------------------------------------------
 * What a case writes: a growing text. */

typedef struct text {
  char *bytes;
  size_t length, room;
} text;

static void put_bytes(text *t, const void *bytes, size_t length) {
  if (t->length + length + 1 > t->room) {
    size_t room = t->room ? t->room : 4096;
    while (room < t->length + length + 1) room *= 2;
    t->bytes = realloc(t->bytes, room);
    if (t->bytes == NULL) {
      fprintf(stderr, "threads_test: out of memory\n");
      _exit(2);
    }
    t->room = room;
  }
  memcpy(t->bytes + t->length, bytes, length);
  t->length += length;
  t->bytes[t->length] = '\0';
}

static void put(text *t, const char *format, ...) {
  char line[8192];
  va_list args;
  int length;
  va_start(args, format);
  length = vsnprintf(line, sizeof line, format, args);
  va_end(args);
  put_bytes(t, line, (size_t)length < sizeof line ? (size_t)length : sizeof line - 1);
}

/* One thread's run of a case. */
typedef struct run {
  const char *folder;
  int slot;                  /* the thread's index, for names of its own */
  pthread_barrier_t *middle; /* a second meeting of the threads (NULL alone) */
  text out;
} run;

static void meet(run *r) {
  if (r->middle != NULL) pthread_barrier_wait(r->middle);
}

static void path_of(const run *r, const char *name, char *path, size_t room) {
  snprintf(path, room, "%s/%s", r->folder, name);
}

static void put_error(run *r, const char *what, int kind, const bimix_error *error) {
  char message[8192];
  bimix_error_text(error, message, sizeof message);
  put(&r->out, "%s: kind %d: %s\n", what, kind, kind == BIMIX_OK ? "ok" : message);
}

static void put_real6(run *r, const uint8_t bytes[6]) {
  int k;
  for (k = 0; k < 6; ++k) put(&r->out, "%02X", bytes[k]);
  put(&r->out, " ");
}

/* Every view of every value of a sample. */
static void put_stats(run *r, const char *what, const bimix_stats *stats) {
  int n = bimix_stats_variables(stats), field, i, j;
  bimix_error error;
  uint16_t size = 0;
  put(&r->out, "%s: n %d\n", what, n);
  for (field = BIMIX_MEAN; field <= BIMIX_SIZE; ++field) {
    for (i = 1; i <= (field == BIMIX_SIZE ? 1 : n); ++i) {
      for (j = 1; j <= (field == BIMIX_CORRELATION ? n : 1); ++j) {
        char decimal[8192];
        uint8_t bytes[6];
        int kind;
        bimix_stats_decimal(stats, field, i, j, decimal, sizeof decimal);
        put(&r->out, "  %d[%d][%d] %s %a ", field, i, j, decimal, bimix_stats_double(stats, field, i, j));
        bimix_stats_text(stats, field, i, j, 0, decimal, sizeof decimal);
        put(&r->out, "%s ", decimal);
        bimix_stats_text(stats, field, i, j, 7, decimal, sizeof decimal);
        put(&r->out, "%s ", decimal);
        kind = bimix_stats_real6(stats, field, i, j, bytes, &error);
        if (kind == BIMIX_OK) put_real6(r, bytes);
        else put_error(r, "real6", kind, &error);
        put(&r->out, "\n");
      }
    }
  }
  put_error(r, "size16", bimix_stats_size16(stats, &size, &error), &error);
  put(&r->out, "  size16 %u\n", size);
}

static void put_formats(run *r, const bimix_stats *stats) {
  static const int decimals[] = {1, 10, 26};
  char *out = malloc(1 << 20);
  size_t length = 0;
  bimix_error error;
  int k, kind;
  kind = bimix_stats_format_bimixd(stats, out, 1 << 20, &length, &error);
  put_error(r, "format_bimixd", kind, &error);
  if (kind == BIMIX_OK) put_bytes(&r->out, out, length);
  for (k = 0; k < 3; ++k) {
    kind = bimix_stats_format_exact(stats, decimals[k], out, 1 << 20, &length, &error);
    put_error(r, "format_exact", kind, &error);
    if (kind == BIMIX_OK) put_bytes(&r->out, out, length);
  }
  free(out);
}

/* ------------------------------------------------------------------------
 * The samples. */

static const char First[] =
    " 169.3800000000 68.6100000000 41.0500000000\r\n"
    "  7.5731374117 10.4116010247 10.2183100000\r\n"
    "  1.0000000000  0.4563000000  0.1245000000\r\n"
    "  0.4563000000  1.0000000000 -0.0321000000\r\n"
    "  0.1245000000 -0.0321000000  1.0000000000\r\n"
    " 35\r\n";
static const char Second[] =
    "174.2 72.35 43.1\n6.81 11.2 9.75\n1 .5 .2\n.5 1 -.05\n.2 -.05 1\n29\n";
/* Impossible statistics for the check: a negative deviation, a correlation
 * beyond 1 and a matrix that is no correlation matrix. */
static const char Impossible[] = " 1 2 3\r 1 -1 1\r 1 0.9 0.9\r 0.9 1 -1.5\r 0.9 -0.9 1\r 12\r";
static const char Tiny[] = " -0.00000000004 1\r\n 1 1\r\n 1 0.5\r\n 0.5 1\r\n 3\r\n";

/* Each an error of its own kind. */
static const char *const Faulty[] = {
    " 1.5\r\n 2.5x\r\n 1\r\n 3\r\n",  /* not a number, line 2 */
    " 1\n 2 1\r\r 3",                /* an empty line ends the data */
    " 1 2\x1a 1 3",                  /* Ctrl-Z */
    " 1E400 2\r\n 1 1\r\n 1 .5\r\n .5 1\r\n 10\r\n",  /* beyond the six-byte real */
    " 1 2 3 4 5",                    /* no n of its count */
    "",                              /* nothing */
};

static int write_file(const char *folder, const char *name, const char *bytes, size_t length) {
  char path[4096];
  FILE *file;
  snprintf(path, sizeof path, "%s/%s", folder, name);
  file = fopen(path, "wb");
  if (file == NULL || fwrite(bytes, 1, length, file) != length || fclose(file) != 0) {
    fprintf(stderr, "threads_test: cannot write %s\n", path);
    return 0;
  }
  return 1;
}

/* 1E4931 against a mean of about 1E-4999: powers of ten far beyond any
 * table of them. */
static const char Huge[] = "1E4931 2\r\n1 1\r\n1 0\r\n0 1\r\n5\r\n";
static const char Small[] = ".0000000000000000000000000000000000000000000000000000001E-4944 3\r\n1 1\r\n1 0\r\n0 1\r\n7\r\n";

static int write_samples(const char *folder) {
  return write_file(folder, "first.txt", First, sizeof First - 1) &&
         write_file(folder, "second.txt", Second, sizeof Second - 1) &&
         write_file(folder, "huge.txt", Huge, sizeof Huge - 1) && write_file(folder, "small.txt", Small, sizeof Small - 1);
}

/* ------------------------------------------------------------------------
 * The cases. */

/* The texts of the core. */
static void case_texts(run *r) {
  static const char located[] = "1\r\n2\r3\n4\r\n\r\n5";
  bimix_error error;
  char text[8192];
  uint64_t element, line = 0, column = 0, offset;
  int kind, number;
  put(&r->out, "version %s\n", bimix_version());
  for (kind = BIMIX_OK; kind <= BIMIX_INTERNAL + 1; ++kind)
    for (number = 0; number <= 215; number += (number == 0 ? 101 : number == 101 ? 5 : number == 106 ? 94 : 5))
      put(&r->out, "message %d %d %s\n", kind, number, bimix_message(kind, number));
  for (element = 1; element <= 17; ++element) {
    bimix_element_meaning(3, element, text, sizeof text);
    put(&r->out, "meaning %llu %s\n", (unsigned long long)element, text);
  }
  for (element = 0; element <= 2601; element += 17)
    put(&r->out, "count %llu %d\n", (unsigned long long)element, bimix_variables_of_count(element, 50));
  for (offset = 1; offset <= sizeof located; ++offset) {
    kind = bimix_locate(located, sizeof located - 1, offset, &line, &column);
    put(&r->out, "locate %llu %d %llu %llu\n", (unsigned long long)offset, kind, (unsigned long long)line,
        (unsigned long long)column);
  }
  for (line = 1; line <= 8; ++line) {
    uint64_t start = 0, count = 0;
    kind = bimix_line_span(located, sizeof located - 1, line, &start, &count);
    put(&r->out, "line %llu %d %llu %llu\n", (unsigned long long)line, kind, (unsigned long long)start,
        (unsigned long long)count);
  }
  memset(&error, 0, sizeof error);
  error.kind = BIMIX_FILE;
  error.number = 2;
  error.operation = BIMIX_OP_OPEN;
  strcpy(error.file, "b\x01.txt");
  put_error(r, "made", error.kind, &error);
  error.number = 101;
  error.operation = BIMIX_OP_WRITE;
  put_error(r, "made", error.kind, &error);
  for (kind = BIMIX_LEFTOVER_NONE; kind <= BIMIX_LEFTOVER_NOT_REMOVED; ++kind) {
    error.leftover = kind;
    strcpy(error.leftover_path, "./.b.txt.bimix-0123456789ab");
    bimix_leftover_text(&error, text, sizeof text);
    put(&r->out, "leftover %d %s\n", kind, text);
  }
}

/* Reading in every way, with every error, and the views. */
static void case_read(run *r) {
  char path[4096];
  bimix_error error;
  bimix_stats *a, *b, *c;
  size_t k;
  path_of(r, "first.txt", path, sizeof path);
  a = bimix_stats_read_path(path, BIMIX_INFER, NULL, &error);
  put_error(r, "read first", a ? BIMIX_OK : error.kind, &error);
  b = bimix_stats_read_bytes(First, sizeof First - 1, "first", 3, NULL, &error);
  put_error(r, "read bytes", b ? BIMIX_OK : error.kind, &error);
  put(&r->out, "equal %d\n", bimix_stats_equal(a, b));
  put_stats(r, "first", a);
  c = bimix_stats_copy(a, &error);
  put(&r->out, "copy equal %d\n", bimix_stats_equal(a, c));
  bimix_stats_free(c);
  {
    char image[1 << 12];
    size_t length = 0;
    put_error(r, "image", bimix_stats_image(a, image, sizeof image, &length, &error), &error);
    c = bimix_stats_from_image(image, length, &error);
    put_error(r, "from image", c ? BIMIX_OK : error.kind, &error);
    put(&r->out, "image equal %d\n", bimix_stats_equal(a, c));
    bimix_stats_free(c);
  }
  bimix_stats_free(b);
  bimix_stats_free(a);
  for (k = 0; k < sizeof Faulty / sizeof Faulty[0]; ++k) {
    a = bimix_stats_read_bytes(Faulty[k], strlen(Faulty[k]), "faulty.txt", k == 4 ? BIMIX_INFER : k == 3 ? 2 : 1,
                               NULL, &error);
    put_error(r, "faulty", a ? BIMIX_OK : error.kind, &error);
    if (a) put_stats(r, "faulty", a);
    bimix_stats_free(a);
  }
  path_of(r, "missing.txt", path, sizeof path);
  a = bimix_stats_read_path(path, 3, NULL, &error);
  put_error(r, "missing", a ? BIMIX_OK : error.kind, &error);
}

/* A sample built from its values. */
static void case_build(run *r) {
  static const char *const texts[] = {"0.25", "-1.5E-3", "1E$10", "123456789012345678901234567890.5", "1,5"};
  static const double doubles[] = {0.1, -2.5e-300, 1e300, 5e-324, 1.7e38, 3.4e38};
  bimix_error error;
  bimix_stats *s = bimix_stats_new(2, &error);
  size_t k;
  for (k = 0; k < sizeof texts / sizeof texts[0]; ++k)
    put_error(r, "set_text", bimix_stats_set_text(s, BIMIX_MEAN, 1 + (int)(k % 2), 0, texts[k], &error), &error);
  for (k = 0; k < sizeof doubles / sizeof doubles[0]; ++k)
    put_error(r, "set_double", bimix_stats_set_double(s, k % 2 ? BIMIX_SD : BIMIX_CORRELATION, 1, 2, doubles[k], &error),
              &error);
  put_error(r, "set size", bimix_stats_set_text(s, BIMIX_SIZE, 0, 0, "150.9", &error), &error);
  put_stats(r, "built", s);
  put_formats(r, s);
  bimix_stats_free(s);
}

/* The pair read back as written, in turn; and release 1.0's records. */
static void case_pair(run *r) {
  bimix_error error;
  bimix_stats *a = bimix_stats_read_bytes(First, sizeof First - 1, "first", 3, NULL, &error);
  bimix_stats *b = bimix_stats_read_bytes(Second, sizeof Second - 1, "second", 3, NULL, &error);
  bimix_stats *t = bimix_stats_read_bytes(Tiny, sizeof Tiny - 1, "tiny", 2, NULL, &error);
  bimix_stats *p = bimix_stats_pool_pair(a, b, &error), *q;
  bimix_sample *one = malloc(sizeof *one), *two = malloc(sizeof *two), *total = malloc(sizeof *total);
  char *out = malloc(1 << 16);
  size_t length = 0;
  uint64_t count = 0;
  int step;
  put_error(r, "pair", p ? BIMIX_OK : error.kind, &error);
  for (step = 0; step < 4 && p != NULL; ++step) {
    put_formats(r, p);
    q = bimix_stats_pool_pair(p, step % 2 ? a : b, &error);
    put_error(r, "pair again", q ? BIMIX_OK : error.kind, &error);
    bimix_stats_free(p);
    p = q;
  }
  bimix_stats_free(p);
  p = bimix_stats_pool_pair(t, t, &error);
  put_error(r, "pair tiny", p ? BIMIX_OK : error.kind, &error);
  put_formats(r, p);
  put_stats(r, "tiny pooled", p);
  bimix_stats_free(p);
  p = bimix_stats_pool_pair(a, t, &error);
  put_error(r, "pair of 3 and 2", p ? BIMIX_OK : error.kind, &error);
  bimix_stats_free(t);
  bimix_stats_free(b);
  bimix_stats_free(a);

  put_error(r, "read_bytes", bimix_read_bytes(First, sizeof First - 1, "first", 3, one, &error), &error);
  put_error(r, "read_bytes", bimix_read_bytes(Second, sizeof Second - 1, NULL, BIMIX_INFER, two, &error), &error);
  put_error(r, "records", bimix_pool_pair(one, two, total, &error), &error);
  put_error(r, "format", bimix_format(total, out, bimix_format_capacity(3), &length, &error), &error);
  put_bytes(&r->out, out, length);
  put_error(r, "count", bimix_count_elements(Second, sizeof Second - 1, 100, &count, &error), &error);
  put(&r->out, "count %llu\n", (unsigned long long)count);
  put_error(r, "empty", bimix_read_bytes(NULL, 0, NULL, 1, one, &error), &error);
  {
    char path[4096];
    path_of(r, "second.txt", path, sizeof path);
    put_error(r, "read_path", bimix_read_path(path, 3, two, &error), &error);
  }
  free(out);
  free(total);
  free(two);
  free(one);
}

/* The findings the pool tells of. */
static void take_note(void *context, const bimix_finding *finding) {
  run *r = context;
  char line[8192];
  bimix_finding_text(finding, line, sizeof line);
  put(&r->out, "note %d %d '%s' %llu %llu %s\n  %s\n", finding->severity, finding->code, finding->file,
      (unsigned long long)finding->sample, (unsigned long long)finding->element, finding->text, line);
}

/* The exact pool, with every way of adding a sample. */
static void case_pool(run *r) {
  static const int decimals[] = {1, 10, 26};
  bimix_hooks hooks = {NULL, take_note, NULL};
  bimix_error error;
  bimix_pool *pool = bimix_pool_new(BIMIX_INFER);
  bimix_stats *held = bimix_stats_read_bytes(Second, sizeof Second - 1, "held", 3, NULL, &error), *result;
  char path[4096];
  const char *text;
  size_t length;
  int k, round;
  hooks.context = r;
  bimix_pool_set_hooks(pool, &hooks);
  bimix_pool_set_check(pool, 1);
  for (round = 0; round < 3; ++round) {
    path_of(r, "first.txt", path, sizeof path);
    put_error(r, "add_path", bimix_pool_add_path(pool, path, &error), &error);
    put_error(r, "add_bytes", bimix_pool_add_bytes(pool, Impossible, sizeof Impossible - 1, "impossible", &error),
              &error);
    put_error(r, "add_stats", bimix_pool_add_stats(pool, held, &error), &error);
    put_error(r, "add bad", bimix_pool_add_bytes(pool, Faulty[0], strlen(Faulty[0]), "bad", &error), &error);
  }
  put(&r->out, "variables %d samples %llu impossible %llu\n", bimix_pool_variables(pool),
      (unsigned long long)bimix_pool_samples(pool), (unsigned long long)bimix_pool_impossible(pool));
  for (k = 0; k < 3; ++k) {
    put_error(r, "pool format", bimix_pool_format(pool, decimals[k], &text, &length, &error), &error);
    put_bytes(&r->out, text, length);
  }
  result = bimix_pool_result(pool, 10, &error);
  put_error(r, "pool result", result ? BIMIX_OK : error.kind, &error);
  put_stats(r, "pool result", result);
  bimix_stats_free(result);
  bimix_stats_free(held);
  bimix_pool_free(pool);
}

/* Issue 23's two threads pooling exactly: an exact pool whose second
 * sample, added after the threads meet again, takes the wide sums. */
static void case_wide(run *r) {
  static const char *const firsts[] = {"0\r\n999999999999999999\r\n1\r\n4611686018427387903\r\n",
                                       "999999999999999999\r\n0\r\n1\r\n4611686018427387903\r\n"};
  static const char *const seconds[] = {"0\r\n0.5\r\n1\r\n2\r\n", "0.5\r\n0\r\n1\r\n2\r\n"};
  bimix_error error;
  const char *text;
  size_t length;
  int k;
  for (k = 0; k < 2; ++k) {
    bimix_pool *pool = bimix_pool_new(1);
    put_error(r, "add", bimix_pool_add_bytes(pool, firsts[k], strlen(firsts[k]), NULL, &error), &error);
    meet(r);
    put_error(r, "add", bimix_pool_add_bytes(pool, seconds[k], strlen(seconds[k]), NULL, &error), &error);
    put_error(r, "format", bimix_pool_format(pool, 10, &text, &length, &error), &error);
    put_bytes(&r->out, text, length);
    bimix_pool_free(pool);
  }
}

/* Powers of ten beyond any table, in the exact pool and in the texts. */
static void case_huge(run *r) {
  bimix_error error;
  char path[4096];
  const char *text;
  size_t length;
  bimix_pool *pool = bimix_pool_new(BIMIX_INFER);
  path_of(r, "huge.txt", path, sizeof path);
  put_error(r, "add huge", bimix_pool_add_path(pool, path, &error), &error);
  path_of(r, "small.txt", path, sizeof path);
  put_error(r, "add small", bimix_pool_add_path(pool, path, &error), &error);
  put_error(r, "format", bimix_pool_format(pool, 26, &text, &length, &error), &error);
  put_bytes(&r->out, text, length);
  bimix_pool_free(pool);
}

/* Pools made with their reasons, merged, and written in every form and
 * statistics. */
static void case_tables(run *r) {
  static const char *const names[] = {"height", "weight", "age"};
  bimix_hooks hooks = {NULL, take_note, NULL};
  bimix_error error;
  bimix_pool *pool = bimix_pool_create(BIMIX_INFER, &error), *other = bimix_pool_create(3, &error);
  bimix_pool *refused = bimix_pool_create(BIMIX_MAX_POOL_VARIABLES + 1, &error);
  bimix_chain *chain;
  const char *text;
  size_t length;
  int form, statistics;
  put_error(r, "pool_create refused", refused ? BIMIX_OK : error.kind, &error);
  chain = bimix_chain_create(BIMIX_MAX_VARIABLES + 1, &error);
  put_error(r, "chain_create refused", chain ? BIMIX_OK : error.kind, &error);
  bimix_chain_free(chain);
  chain = bimix_chain_create(3, &error);
  put_error(r, "chain_create", chain ? BIMIX_OK : error.kind, &error);
  put_error(r, "chain add", bimix_chain_add_bytes(chain, First, sizeof First - 1, "first", &error), &error);
  put_error(r, "chain add", bimix_chain_add_bytes(chain, Second, sizeof Second - 1, "second", &error), &error);
  put_error(r, "chain format", bimix_chain_format(chain, &text, &length, &error), &error);
  put_bytes(&r->out, text, length);
  bimix_chain_free(chain);
  hooks.context = r;
  bimix_pool_set_hooks(pool, &hooks);
  put_error(r, "add first", bimix_pool_add_bytes(pool, First, sizeof First - 1, "first", &error), &error);
  put_error(r, "add second", bimix_pool_add_bytes(other, Second, sizeof Second - 1, "second", &error), &error);
  put_error(r, "add tiny", bimix_pool_add_bytes(other, Tiny, sizeof Tiny - 1, "tiny", &error), &error);
  meet(r);
  put_error(r, "merge", bimix_pool_merge(pool, other, &error), &error);
  for (form = BIMIX_FORM_LAYOUT; form <= BIMIX_FORM_JSON; ++form)
    for (statistics = BIMIX_JOINED; statistics <= BIMIX_WITHIN; ++statistics) {
      put_error(r, "format_as",
                bimix_pool_format_as(pool, form, statistics, 12, form == BIMIX_FORM_LAYOUT ? NULL : names, &text,
                                     &length, &error),
                &error);
      put_bytes(&r->out, text, length);
    }
  bimix_pool_free(other);
  bimix_pool_free(pool);
}

/* The chain of BimixD runs, with each way of adding a file. */
static void case_chain(run *r) {
  bimix_error error;
  char path[4096];
  const char *text;
  size_t length;
  bimix_hooks hooks = {NULL, take_note, NULL};
  bimix_stats *held = bimix_stats_read_bytes(Second, sizeof Second - 1, "held", 3, NULL, &error), *result;
  bimix_chain *chain = bimix_chain_new(BIMIX_INFER), *short_chain = bimix_chain_new(3);
  int k;
  hooks.context = r;
  bimix_chain_set_hooks(chain, &hooks);
  path_of(r, "first.txt", path, sizeof path);
  put_error(r, "add_path", bimix_chain_add_path(chain, path, &error), &error);
  for (k = 0; k < 3; ++k) {
    put_error(r, "add_bytes", bimix_chain_add_bytes(chain, Second, sizeof Second - 1, "second", &error), &error);
    put_error(r, "add_stats", bimix_chain_add_stats(chain, held, &error), &error);
  }
  put(&r->out, "steps %llu\n", (unsigned long long)bimix_chain_steps(chain));
  put_error(r, "chain format", bimix_chain_format(chain, &text, &length, &error), &error);
  put_bytes(&r->out, text, length);
  result = bimix_chain_result(chain, &error);
  put_error(r, "chain result", result ? BIMIX_OK : error.kind, &error);
  put_stats(r, "chain result", result);
  bimix_stats_free(result);
  put_error(r, "short add", bimix_chain_add_bytes(short_chain, Faulty[0], strlen(Faulty[0]), "bad", &error), &error);
  put_error(r, "short add", bimix_chain_add_bytes(short_chain, " 1 2", 4, "short", &error), &error);
  put_error(r, "short again", bimix_chain_add_stats(short_chain, held, &error), &error);
  bimix_chain_free(short_chain);
  bimix_chain_free(chain);
  bimix_stats_free(held);
}

/* Writes of files of the thread's own, read back. */
static int no_interrupt(void *context) {
  (void)context;
  return 0;
}

static void put_file(run *r, const char *path) {
  char bytes[65536];
  size_t got;
  FILE *file = fopen(path, "rb");
  if (file == NULL) {
    put(&r->out, "no file\n");
    return;
  }
  got = fread(bytes, 1, sizeof bytes, file);
  fclose(file);
  put_bytes(&r->out, bytes, got);
}

static void case_write(run *r) {
  bimix_hooks hooks = {no_interrupt, NULL, NULL};
  bimix_error error;
  char name[64], path[4096], left[8192];
  int round;
  snprintf(name, sizeof name, "out-%d.txt", r->slot);
  path_of(r, name, path, sizeof path);
  for (round = 0; round < 3; ++round) {
    put_error(r, "write", bimix_write(path, First, sizeof First - 1 - (size_t)round, &hooks, &error), &error);
    put(&r->out, "leftover %d %zu\n", error.leftover, bimix_leftover_text(&error, left, sizeof left));
    put_file(r, path);
    put_error(r, "write_path", bimix_write_path(path, Second, sizeof Second - 1 - (size_t)round, &error), &error);
    put_file(r, path);
  }
  unlink(path);
  path_of(r, "missing/out.txt", path, sizeof path);
  put_error(r, "write missing", bimix_write_path(path, First, sizeof First - 1, &error), &error);
}

typedef struct named_case {
  const char *name;
  void (*body)(run *r);
} named_case;

static const named_case Cases[] = {
    {"texts", case_texts}, {"read", case_read}, {"build", case_build}, {"pair", case_pair},
    {"pool", case_pool},   {"wide", case_wide}, {"huge", case_huge},   {"chain", case_chain},
    {"write", case_write}, {"tables", case_tables},
};
enum { CaseCount = sizeof Cases / sizeof Cases[0] };

/* ------------------------------------------------------------------------
 * The runs. */

typedef struct thread_run {
  run r;
  const named_case *c;
  pthread_barrier_t *start;
  pthread_t thread;
} thread_run;

static void *thread_body(void *argument) {
  thread_run *t = argument;
  pthread_barrier_wait(t->start);
  t->c->body(&t->r);
  return NULL;
}

static const named_case *case_named(const char *name) {
  int k;
  for (k = 0; k < CaseCount; ++k)
    if (strcmp(Cases[k].name, name) == 0) return &Cases[k];
  fprintf(stderr, "threads_test: no case %s\n", name);
  exit(2);
}

/* Runs the case in `threads` threads (0: in this thread alone) and writes
 * each result, with its length before it, to standard output. */
static int run_case(const char *folder, const named_case *c, int threads) {
  thread_run runs[MAX_THREADS];
  pthread_barrier_t start, middle;
  int k;
  memset(runs, 0, sizeof runs);
  if (threads == 0) {
    runs[0].r.folder = folder;
    c->body(&runs[0].r);
    fwrite(runs[0].r.out.bytes, 1, runs[0].r.out.length, stdout);
    free(runs[0].r.out.bytes);
    return 0;
  }
  pthread_barrier_init(&start, NULL, (unsigned)threads);
  pthread_barrier_init(&middle, NULL, (unsigned)threads);
  for (k = 0; k < threads; ++k) {
    runs[k].r.folder = folder;
    runs[k].r.slot = k;
    runs[k].r.middle = &middle;
    runs[k].c = c;
    runs[k].start = &start;
    if (pthread_create(&runs[k].thread, NULL, thread_body, &runs[k]) != 0) {
      fprintf(stderr, "threads_test: cannot start a thread\n");
      return 2;
    }
  }
  for (k = 0; k < threads; ++k) pthread_join(runs[k].thread, NULL);
  for (k = 0; k < threads; ++k) {
    printf("%zu\n", runs[k].r.out.length);
    fwrite(runs[k].r.out.bytes, 1, runs[k].r.out.length, stdout);
    free(runs[k].r.out.bytes);
  }
  pthread_barrier_destroy(&middle);
  pthread_barrier_destroy(&start);
  return 0;
}

/* Runs this program with the arguments and gives its standard output; the
 * run must end with exit code 0. */
static int output_of(const char *self, char *const argv[], text *out) {
  int ends[2], status;
  pid_t child;
  char block[65536];
  ssize_t got;
  if (pipe(ends) != 0) return 0;
  child = fork();
  if (child < 0) return 0;
  if (child == 0) {
    dup2(ends[1], 1);
    close(ends[0]);
    close(ends[1]);
    execv(self, argv);
    _exit(127);
  }
  close(ends[1]);
  while ((got = read(ends[0], block, sizeof block)) > 0 || (got < 0 && errno == EINTR))
    if (got > 0) put_bytes(out, block, (size_t)got);
  close(ends[0]);
  return waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

/* The first place where two texts differ, for the report. */
static void report_difference(const char *label, const char *got, size_t got_length, const text *reference) {
  size_t at = 0, from, line = 1;
  while (at < got_length && at < reference->length && got[at] == reference->bytes[at]) {
    if (got[at] == '\n') ++line;
    ++at;
  }
  from = at > 60 ? at - 60 : 0;
  fprintf(stderr, "FAIL %s: differs from the single-thread result at line %zu\n  got       %.160s\n  expected  %.160s\n",
          label, line, got + from, reference->bytes + from);
}

static int compare_all(const char *self, const char *folder) {
  int failures = 0, k, threads;
  for (k = 0; k < CaseCount; ++k) {
    text reference = {0};
    char *const reference_args[] = {(char *)self, (char *)folder, "reference", (char *)Cases[k].name, NULL};
    if (!output_of(self, reference_args, &reference)) {
      fprintf(stderr, "FAIL %s: the single-thread run failed\n", Cases[k].name);
      ++failures;
      continue;
    }
    for (threads = 2; threads <= MAX_THREADS; ++threads) {
      char count[8], label[64];
      text got = {0};
      char *const run_args[] = {(char *)self, (char *)folder, "run", (char *)Cases[k].name, count, NULL};
      size_t at = 0;
      int t;
      snprintf(count, sizeof count, "%d", threads);
      snprintf(label, sizeof label, "%s in %d threads", Cases[k].name, threads);
      if (!output_of(self, run_args, &got)) {
        fprintf(stderr, "FAIL %s: the run failed\n", label);
        ++failures;
        free(got.bytes);
        continue;
      }
      for (t = 0; t < threads; ++t) {
        char *end;
        size_t length = got.bytes != NULL ? strtoul(got.bytes + at, &end, 10) : 0;
        if (got.bytes == NULL || *end != '\n' || (size_t)(end + 1 - got.bytes) + length > got.length) {
          fprintf(stderr, "FAIL %s: thread %d gave no result\n", label, t);
          ++failures;
          break;
        }
        at = (size_t)(end + 1 - got.bytes);
        if (length != reference.length || memcmp(got.bytes + at, reference.bytes, length) != 0) {
          snprintf(label, sizeof label, "%s in %d threads, thread %d", Cases[k].name, threads, t);
          report_difference(label, got.bytes + at, length, &reference);
          ++failures;
        }
        at += length;
      }
      free(got.bytes);
    }
    free(reference.bytes);
  }
  if (failures == 0) printf("threads_test: %d cases, each alike in 2 to %d threads started cold\n", CaseCount, MAX_THREADS);
  return failures == 0 ? 0 : 1;
}

int main(int argc, char **argv) {
  if (argc == 4 && strcmp(argv[2], "reference") == 0) return run_case(argv[1], case_named(argv[3]), 0);
  if (argc == 5 && strcmp(argv[2], "run") == 0) {
    int threads = atoi(argv[4]);
    if (threads < 2 || threads > MAX_THREADS) return 2;
    return run_case(argv[1], case_named(argv[3]), threads);
  }
  if (argc != 1) {
    fprintf(stderr, "usage: threads_test\n");
    return 2;
  }
  {
    static const char *const names[] = {"first.txt", "second.txt", "huge.txt", "small.txt"};
    const char *temporary = getenv("TMPDIR");
    char folder[4096];
    int status, k;
    snprintf(folder, sizeof folder, "%s/bimix-threads.XXXXXX", temporary != NULL && temporary[0] != '\0' ? temporary : "/tmp");
    if (mkdtemp(folder) == NULL) {
      fprintf(stderr, "threads_test: cannot make a temporary folder\n");
      return 2;
    }
    status = write_samples(folder) ? compare_all(argv[0], folder) : 2;
    for (k = 0; k < 4; ++k) {
      char path[4200];
      snprintf(path, sizeof path, "%s/%s", folder, names[k]);
      unlink(path);
    }
    rmdir(folder);
    return status;
  }
}

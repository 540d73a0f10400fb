/* A program of a user of the installed library: built with nothing but the
 * installed header and `pkg-config --cflags --libs bimix`.
 *
 *   library_check N FIRST SECOND PAIR POOLED
 *
 * reads the two sample files, pools them as BimixD does and writes the
 * totals to PAIR, pools them exactly as bimix-pool does and writes the
 * result to POOLED, and checks a few errors on the way.  Exit 0 when all
 * went as expected, else 1 with a line on standard error. */
#include <bimix.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static bimix_sample first, second, totals;
static char text[200000];

static int fail(const char *what, const bimix_error *error) {
  fprintf(stderr, "library_check: %s: kind %d number %d (%s) in '%s' element %llu line %llu column %llu\n", what,
          error->kind, error->number, bimix_message(error->kind, error->number), error->file,
          (unsigned long long)error->element, (unsigned long long)error->line,
          (unsigned long long)error->column);
  return 1;
}

int main(int argc, char **argv) {
  bimix_error error;
  size_t length = 0;
  const char *pooled;
  bimix_pool *pool;
  int n;
  if (argc != 6) {
    fprintf(stderr, "usage: library_check N FIRST SECOND PAIR POOLED\n");
    return 2;
  }
  n = atoi(argv[1]);
  if (strcmp(bimix_version(), BIMIX_VERSION_EXPECTED) != 0) {
    fprintf(stderr, "library_check: version %s, expected %s\n", bimix_version(), BIMIX_VERSION_EXPECTED);
    return 1;
  }
  if (bimix_read_path(argv[2], n, &first, &error) != BIMIX_OK) return fail("reading the first file", &error);
  if (bimix_read_path(argv[3], n, &second, &error) != BIMIX_OK) return fail("reading the second file", &error);
  if (bimix_pool_pair(&first, &second, &totals, &error) != BIMIX_OK) return fail("pooling the pair", &error);
  if (bimix_format(&totals, text, sizeof text, &length, &error) != BIMIX_OK) return fail("formatting", &error);
  if (bimix_write_path(argv[4], text, length, &error) != BIMIX_OK) return fail("writing the pair", &error);

  pool = bimix_pool_new(-1);
  if (pool == NULL) return 1;
  if (bimix_pool_add_path(pool, argv[2], &error) != BIMIX_OK) return fail("adding the first file", &error);
  if (bimix_pool_add_path(pool, argv[3], &error) != BIMIX_OK) return fail("adding the second file", &error);
  if (bimix_pool_format(pool, 10, &pooled, &length, &error) != BIMIX_OK) return fail("pooling exactly", &error);
  if (bimix_write_path(argv[5], pooled, length, &error) != BIMIX_OK) return fail("writing the pool", &error);
  bimix_pool_free(pool);

  /* A bad number is reported with its place, and nothing ends the process. */
  {
    static const char bad[] = " 1.5\r\n 2.5x\r\n";
    if (bimix_read_bytes(bad, sizeof bad - 1, "bad.txt", 1, &first, &error) != BIMIX_BAD_NUMBER ||
        error.number != 106 || error.line != 2 || error.column != 2 || strcmp(error.file, "bad.txt") != 0 ||
        strcmp(error.token, "2.5x") != 0)
      return fail("the bad number", &error);
  }
  return 0;
}

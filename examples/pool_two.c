/* Pools two sample statistics files as one BimixD run and writes the totals,
 * with the library's one header:
 *
 *   cc pool_two.c $(pkg-config --cflags --libs bimix) -o pool_two
 *   ./pool_two sample1.txt sample2.txt total.txt
 *
 * n is taken from the first file's element count. */
#include <bimix.h>
#include <stdio.h>
#include <stdlib.h>

int main(int argc, char **argv) {
  bimix_error error;
  bimix_stats *a, *b = NULL, *total = NULL;
  char *text = NULL;
  size_t length = 0;
  int ok = 0;
  if (argc != 4) {
    fprintf(stderr, "usage: %s FIRST SECOND TOTAL\n", argv[0]);
    return 2;
  }
  a = bimix_stats_read_path(argv[1], BIMIX_INFER, NULL, &error);
  if (a) b = bimix_stats_read_path(argv[2], bimix_stats_variables(a), NULL, &error);
  if (b) total = bimix_stats_pool_pair(a, b, &error);
  /* The first call asks for the room, the second writes the text. */
  if (total && bimix_stats_format_bimixd(total, NULL, 0, &length, &error) == BIMIX_BAD_ARGUMENT &&
      (text = malloc(length)) != NULL &&
      bimix_stats_format_bimixd(total, text, length, &length, &error) == BIMIX_OK &&
      bimix_write(argv[3], text, length, NULL, &error) == BIMIX_OK)
    ok = 1;
  if (!ok) {
    char message[8192];
    bimix_error_text(&error, message, sizeof message);
    fprintf(stderr, "pool_two: %s\n", message);
  }
  free(text);
  bimix_stats_free(total);
  bimix_stats_free(b);
  bimix_stats_free(a);
  return ok ? 0 : 1;
}

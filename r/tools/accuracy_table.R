# The accuracy of the package's exact pooling beside the formulas that R
# users pool groups with, on the data of the README's accuracy table
# (tests/pool/accuracy_table.py): samples of 20 to 60 observations of two
# variables correlated about 0.6 around means of about 0, 10^4, 10^6, 10^7
# and 10^9 (standard deviations near 1 for the first row, near 0.1 for the
# others), each written as its file with ten decimals.
#
#   Rscript r/tools/accuracy_table.R [REPEATS]
#
# For 2 and 100 samples, the mean LRE (correct significant digits, capped at
# 15 for the formulas' doubles and at the digits written for the package)
# against the exact pooling of the files' values (pool_samples with 26
# decimals) of: the package (pool_samples, ten decimals); the handbook's
# formula for combining two groups, applied in turn for more; a naive k-group
# formula by sums of squares and of cross-products.
library(bimix)

sample_text <- function(centre, spread) {
  m <- sample(20:60, 1)
  shift <- rnorm(2, 0, spread)
  a <- rnorm(m)
  b <- rnorm(m)
  x <- centre + shift[1] + spread * a
  y <- centre + shift[2] + spread * (0.6 * a + 0.8 * b)
  r <- cor(x, y)
  line <- function(v) paste0(sprintf(" %13.10f", v), collapse = "")
  charToRaw(paste0(line(c(mean(x), mean(y))), "\r\n", line(c(sd(x), sd(y))), "\r\n", line(c(1, r)), "\r\n",
                   line(c(r, 1)), "\r\n", " ", m, "\r\n"))
}

# The handbook's two groups: N, M and SD of the pair, then the next group.
handbook <- function(samples) {
  n <- samples[[1]]$size; m <- samples[[1]]$means; s <- samples[[1]]$sds
  for (g in samples[-1]) {
    n2 <- g$size; m2 <- g$means; s2 <- g$sds
    s <- suppressWarnings(sqrt(((n - 1) * s^2 + (n2 - 1) * s2^2 + n * n2 / (n + n2) * (m^2 + m2^2 - 2 * m * m2)) / (n + n2 - 1)))
    m <- (n * m + n2 * m2) / (n + n2)
    n <- n + n2
  }
  list(means = m, sds = s, corr = NULL)
}

# The naive k-group formula: totals of sums and of sums of squares and products.
naive <- function(samples) {
  n <- sapply(samples, `[[`, "size")
  mx <- sapply(samples, function(g) g$means[1]); my <- sapply(samples, function(g) g$means[2])
  sx <- sapply(samples, function(g) g$sds[1]); sy <- sapply(samples, function(g) g$sds[2])
  r <- sapply(samples, function(g) g$corr[1, 2])
  N <- sum(n)
  Mx <- sum(n * mx) / N; My <- sum(n * my) / N
  Sxx <- sum((n - 1) * sx^2 + n * mx^2) - N * Mx^2
  Syy <- sum((n - 1) * sy^2 + n * my^2) - N * My^2
  Sxy <- sum((n - 1) * r * sx * sy + n * mx * my) - N * Mx * My
  suppressWarnings(list(means = c(Mx, My), sds = sqrt(c(Sxx, Syy) / (N - 1)), corr = Sxy / sqrt(Sxx * Syy)))
}

# A formula that gives no value (the square root of a negative sum) keeps no
# digit.
lre <- function(value, exact, cap = 15) {
  if (is.null(value)) return(NA)
  if (!is.finite(value)) return(0)
  if (value == exact) return(cap)
  max(0, min(cap, -log10(abs(value - exact) / abs(exact))))
}

# The package's written digits are its exact values rounded once: each scores
# its significant digits written when it equals the exact value so rounded.
written_lre <- function(text, exact_text) {
  digits <- nchar(sub("^0+", "", gsub("[-.]", "", text)))
  if (as.numeric(text) == as.numeric(exact_text) || identical(text, exact_text)) return(digits)
  min(digits, -log10(abs(as.numeric(text) - as.numeric(exact_text)) / abs(as.numeric(exact_text))))
}

main <- function(repeats) {
  set.seed(2029)
  rows <- list(c("0", 0, 1), c("10^4", 1e4, 0.1), c("10^6", 1e6, 0.1), c("10^7", 1e7, 0.1), c("10^9", 1e9, 0.1))
  table <- NULL
  for (row in rows) {
    for (k in c(2, 100)) {
      scores <- matrix(0, repeats, 8)
      for (t in seq_len(repeats)) {
        files <- lapply(seq_len(k), function(i) sample_text(as.numeric(row[2]), as.numeric(row[3])))
        samples <- lapply(files, read_sample)
        exact <- pool_samples(samples, decimals = 26)
        ten <- pool_samples(samples, decimals = 10)
        tens <- strsplit(format(ten), "[ \r\n]+")[[1]][-1]
        e <- list(means = exact$means, sds = exact$sds, corr = exact$corr[1, 2])
        pick <- function(f) c(mean(sapply(1:2, function(v) lre(f$means[v], e$means[v]))),
                              mean(sapply(1:2, function(v) lre(f$sds[v], e$sds[v]))), lre(f$corr, e$corr))
        package <- c(mean(sapply(1:2, function(v) written_lre(tens[v], exact$exact_means[v]))),
                     mean(sapply(1:2, function(v) written_lre(tens[2 + v], exact$exact_sds[v]))),
                     written_lre(tens[6], exact$exact_corr[1, 2]))
        scores[t, ] <- c(package, pick(handbook(samples))[1:2], pick(naive(samples)))
      }
      table <- rbind(table, c(row[1], k, sprintf("%.1f", colMeans(scores))))
    }
  }
  cat("| means about | samples | bimix: mean | SD | correlation | handbook: mean | SD | naive k-group: mean | SD | correlation |\n")
  cat("|---|---|---|---|---|---|---|---|---|---|\n")
  for (k in seq_len(nrow(table))) cat("|", paste(table[k, ], collapse = " | "), "|\n")
}

args <- commandArgs(trailingOnly = TRUE)
main(if (length(args)) as.integer(args[1]) else 10)

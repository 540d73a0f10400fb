# The programs the package's results are compared with, named by the
# environment (BIMIXD, BIMIX_POOL: scripts/test and the check of the
# tarball set them); the tests that need them are skipped without.

program <- function(variable) {
  path <- Sys.getenv(variable)
  if (!nzchar(path) || !file.exists(path)) skip(paste("no program in", variable))
  path
}

# Runs a program without a terminal; its exit code, standard output (raw)
# and standard error.
run_program <- function(path, args) {
  out <- tempfile()
  err <- tempfile()
  on.exit(unlink(c(out, err)))
  status <- system2("setsid", c("-w", shQuote(path), shQuote(args)), stdout = out, stderr = err,
                    stdin = "/dev/null")
  list(status = status, stdout = readBin(out, "raw", file.size(out)),
       stderr = paste(readLines(err, warn = FALSE), collapse = "\n"))
}

file_bytes <- function(path) readBin(path, "raw", file.size(path))

# A random sample statistics file of n variables in the programs' layout
# (values written with a random number of decimals), sometimes at the edges
# that stop a run: sizes of 0 and 1, sizes that add up beyond 65535, huge
# values, variables without spread.
random_sample_file <- function(n, folder, edge = runif(1) < 0.15, magnitude = sample(c(0, 0, 2, 4, 7), 1)) {
  data <- matrix(rnorm(n * (n + 4)), ncol = n)
  corr <- if (n > 1) stats::cor(data) else matrix(1, 1, 1)
  means <- rnorm(n, 10^magnitude, 10^(magnitude - 1) + 1)
  sds <- abs(rnorm(n, 1, 0.6))
  size <- sample(2:300, 1)
  if (edge) {
    switch(sample(5, 1),
           size <- 0,
           { size <- 1; means <- round(means) },
           size <- 40000,
           means[sample(n, 1)] <- 1e38 * sample(c(1, 2000), 1),
           { sds[] <- 0; means[] <- 3 })
  }
  places <- sample(c(2, 6, 10, 14), 1)
  line <- function(values) paste0(" ", formatC(values, format = "f", digits = places), collapse = "")
  lines <- c(line(means), line(sds), apply(round(corr, 10), 1, line), paste0(" ", format(size, scientific = FALSE)))
  path <- tempfile("sample", folder, ".txt")
  writeBin(charToRaw(paste0(paste(lines, collapse = "\r\n"), "\r\n")), path)
  path
}

# The package against the programs' bytes on random inputs: a pair against
# BimixD (its totals, or its stop), any number against bimix-pool, the
# chain against bimix-pool --chain.

test_that("a pair is BimixD's run: its bytes, or its stop's number", {
  bimixd <- program("BIMIXD")
  set.seed(29)
  folder <- tempfile("pairs")
  dir.create(folder)
  on.exit(unlink(folder, recursive = TRUE))
  stops <- 0
  for (k in 1:200) {
    n <- sample(c(1:5, 12, 50), 1)
    first <- random_sample_file(n, folder)
    second <- random_sample_file(n, folder)
    output <- file.path(folder, "total.txt")
    unlink(output)
    run <- run_program(bimixd, c(n, first, second, output))
    result <- tryCatch(format(pool_pair(read_sample(first, n), read_sample(second, n))),
                       bimix_error = function(e) e)
    if (run$status == 0) {
      expect_true(is.character(result), info = paste(k, "BimixD wrote totals; the package:", conditionMessage(result)))
      if (is.character(result)) expect_identical(charToRaw(result), file_bytes(output), info = paste(k, first, second))
    } else {
      stops <- stops + 1
      expect_s3_class(result, "bimix_arithmetic_fault")
      if (inherits(result, "bimix_error")) expect_identical(result$number, as.integer(run$status), info = paste(k))
    }
  }
  expect_gt(stops, 5)
})

test_that("any number of samples is bimix-pool's result, byte for byte, joined or within", {
  pool <- program("BIMIX_POOL")
  set.seed(290)
  folder <- tempfile("pools")
  dir.create(folder)
  on.exit(unlink(folder, recursive = TRUE))
  for (k in 1:100) {
    n <- sample(c(1:6, 20), 1)
    files <- vapply(seq_len(sample(1:8, 1)), function(i) random_sample_file(n, folder, edge = FALSE), "")
    decimals <- sample(c(1, 4, 10, 16, 26), 1)
    within <- runif(1) < 0.3
    run <- run_program(pool, c("-d", decimals, if (within) "--within", files))
    statistics <- if (within) "within" else "joined"
    result <- tryCatch(pool_samples(files, decimals = decimals, statistics = statistics), bimix_error = function(e) e)
    if (run$status == 0) {
      expect_s3_class(result, "bimix_sample")
      if (inherits(result, "bimix_sample")) {
        expect_identical(charToRaw(format(result)), run$stdout, info = paste(k, decimals))
        expect_identical(charToRaw(format(pool_samples(lapply(files, read_sample), decimals = decimals,
                                                       statistics = statistics))),
                         run$stdout, info = paste(k, "from samples held"))
      }
    } else {
      expect_s3_class(result, "bimix_error")
    }
  }
})

test_that("a chain is bimix-pool --chain: its bytes, or its step's stop", {
  pool <- program("BIMIX_POOL")
  set.seed(2900)
  folder <- tempfile("chains")
  dir.create(folder)
  on.exit(unlink(folder, recursive = TRUE))
  for (k in 1:60) {
    n <- sample(1:4, 1)
    files <- vapply(seq_len(sample(2:6, 1)), function(i) random_sample_file(n, folder, edge = runif(1) < 0.05), "")
    run <- run_program(pool, c("--chain", files))
    result <- tryCatch(chain_samples(files), bimix_error = function(e) e)
    if (run$status == 0) {
      expect_s3_class(result, "bimix_sample")
      if (inherits(result, "bimix_sample")) {
        expect_identical(charToRaw(format(result)), run$stdout, info = paste(k))
        expect_identical(result$steps, length(files) - 1)
      }
      # The loop of pairs is the same chain.
      total <- read_sample(files[1])
      for (f in files[-1]) total <- pool_pair(total, read_sample(f))
      expect_identical(format(total), format(result))
    } else {
      expect_s3_class(result, "bimix_error")
      if (inherits(result, "bimix_arithmetic_fault")) expect_identical(result$number, as.integer(run$status))
    }
  }
})

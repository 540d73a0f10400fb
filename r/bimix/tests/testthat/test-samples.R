# Samples as R objects: their views, their names, the data frame round trip,
# samples built from groups, print and summary, a saved session.

test_that("a sample holds each value as a double and as its exact decimal", {
  x <- read_sample(charToRaw(" 0.1 1E$10\r\n 0.250 2\r\n 1 -0.5\r\n -0.5 1\r\n 150.9\r\n"))
  expect_identical(x$n, 2L)
  expect_identical(unname(x$means), c(0.1, 1e16))
  expect_identical(unname(x$exact_means), c("1E-1", "1E16"))
  expect_identical(unname(x$exact_sds), c("25E-2", "2E0"))
  expect_identical(x$exact_size, "1509E-1")
  expect_identical(unname(x$corr[1, 2]), -0.5)
  expect_identical(variable_names(x), c("V1", "V2"))
})

test_that("the variables' names may be set, and name every view", {
  x <- bimix_sample(c(height = 170, weight = 70), c(7, 10), matrix(c(1, 0.6, 0.6, 1), 2), size = 40)
  expect_identical(variable_names(x), c("height", "weight"))
  variable_names(x) <- c("h", "w")
  expect_identical(dimnames(x$corr), list(c("h", "w"), c("h", "w")))
  expect_identical(names(x$exact_sds), c("h", "w"))
  expect_error(variable_names(x) <- "one", "names must be 2 texts")
  expect_identical(variable_names(pool_pair(x, x)), c("h", "w"))
})

test_that("a data frame of the sample makes the same sample again, by doubles or exactly", {
  x <- read_sample(charToRaw(" 1234.5678 -3.25 0.1\r\n 2.5 0.125 1E-3\r\n 1 -0.4321 0.2\r\n -0.4321 1 0.3\r\n 0.2 0.3 1\r\n 150\r\n"))
  variable_names(x) <- c("a", "b", "c")
  frame <- as.data.frame(x)
  expect_identical(names(frame), c("variable", "mean", "sd", "a", "b", "c", "n"))
  again <- bimix_sample(frame)
  expect_identical(as.data.frame(again), frame)
  exact <- as.data.frame(x, exact = TRUE)
  back <- bimix_sample(exact)
  expect_true(bimix:::same_values(back, x))
  expect_identical(format(back), format(x))
  expect_identical(format(back, decimals = 20), format(x, decimals = 20))
})

test_that("groups of one variable are samples of their n, mean and sd, pooled as bimix-pool pools them", {
  groups <- data.frame(n = c(12, 30, 25), mean = c(10.5, 11.25, 9.75), sd = c(2, 2.5, 1.5),
                       row.names = c("site1", "site2", "site3"))
  samples <- group_samples(groups, name = "score")
  expect_identical(names(samples), c("site1", "site2", "site3"))
  expect_identical(unname(samples$site2$means), 11.25)
  total <- pool_groups(groups, name = "score", decimals = 12)
  expect_identical(format(total), format(pool_samples(samples, decimals = 12)))
  expect_identical(total$size, 67)
  expect_identical(variable_names(total), "score")
  # The exact pooled mean: (12 * 10.5 + 30 * 11.25 + 25 * 9.75) / 67.
  expect_identical(total$exact_means[[1]], "10555970149254E-12")
})

test_that("print, summary and format tell the sample; the check finds impossible statistics", {
  x <- bimix_sample(c(1, 2), c(-1, 1), matrix(c(1, 1.5, 1.5, 1), 2), size = 10)
  expect_output(print(x), "bimix sample of 2 variables, size 10")
  expect_output(print(summary(x)), "impossible statistics")
  expect_gt(nrow(summary(x)$findings), 1)
  impossible <- tryCatch(pool_samples(list(x), check = TRUE), error = function(e) e)
  expect_s3_class(impossible, c("bimix_impossible", "bimix_error"))
  expect_true(all(c("bimix_negative_sd", "bimix_correlation_range") %in% impossible$findings$check))
  expect_output(print(summary(bimix_sample(1, 1, size = 5))), "no impossible statistics")
  expect_match(format(x, decimals = 3), "^  1.000  2.000\r\n -1.000  1.000\r\n")
})

test_that("a sample saved and read again is made again from its exact values", {
  x <- read_sample(charToRaw(" 0.1 7\r\n 1 2\r\n 1 0.5\r\n 0.5 1\r\n 20\r\n"))
  restored <- unserialize(serialize(x, NULL))
  expect_identical(format(restored), format(x))
  expect_identical(format(pool_pair(restored, x)), format(pool_pair(x, x)))
})

test_that("the core's texts: the version, the meaning of an element", {
  expect_match(bimix_version(), "^[0-9]+\\.[0-9]+\\.[0-9]+$")
  expect_identical(element_meaning(3, c(1, 4, 9, 16, 17)),
                   c("mean of variable 1", "standard deviation of variable 1",
                     "correlation of variables 1 and 3 (matrix line 1, position 3)", "sample size",
                     "beyond the sample size"))
})

# Raw data to sample statistics: against bimix-summarize's bytes for the same
# observations, doubles taken as their exact binary values, groups, missing
# values and the values that are no numbers.

random_texts <- function(rows) {
  scale <- 10^sample(0:9, 1)
  values <- round(rnorm(rows, sample(c(0, 1, 1e6), 1) * scale, scale), sample(0:8, 1))
  format(values, scientific = FALSE, trim = TRUE, digits = 15)
}

test_that("a data frame of texts is summarised as bimix-summarize summarises its CSV", {
  summarize <- program("BIMIX_SUMMARIZE")
  set.seed(2727)
  folder <- tempfile("summaries")
  dir.create(folder)
  on.exit(unlink(folder, recursive = TRUE))
  for (k in 1:60) {
    n <- sample(1:4, 1)
    rows <- sample(c(2:40, 200), 1)
    frame <- as.data.frame(setNames(lapply(seq_len(n), function(i) random_texts(rows)), paste0("v", seq_len(n))),
                           stringsAsFactors = FALSE)
    csv <- file.path(folder, "rows.csv")
    write.csv(frame, csv, row.names = FALSE, quote = FALSE)
    decimals <- sample(c(4, 10, 20), 1)
    run <- run_program(summarize, c("-q", "-d", decimals, "-c", paste(base::names(frame), collapse = ","), csv))
    result <- tryCatch(summarize_data(frame, columns = base::names(frame), decimals = decimals),
                       bimix_error = function(e) e)
    if (run$status == 0) {
      expect_s3_class(result, "bimix_sample")
      if (inherits(result, "bimix_sample")) {
        expect_identical(charToRaw(format(result)), run$stdout, info = paste(k, n, rows, decimals))
        expect_identical(result$rows, as.double(rows))
      }
    } else {
      expect_s3_class(result, "bimix_error")
    }
  }
})

test_that("doubles are their exact binary values, and groups are the frame's subsets", {
  set.seed(272)
  eighths <- data.frame(g = rep(c("b", "a", "c"), length.out = 30), x = sample(-400:400, 30) / 8,
                        y = sample(0:1600, 30) / 16, stringsAsFactors = FALSE)
  as_texts <- data.frame(x = format(eighths$x, nsmall = 3, trim = TRUE), y = format(eighths$y, nsmall = 4, trim = TRUE),
                         stringsAsFactors = FALSE)
  whole <- summarize_data(eighths)
  expect_identical(variable_names(whole), c("x", "y"))
  expect_identical(format(whole), format(summarize_data(as_texts, columns = c("x", "y"))))
  groups <- summarize_data(eighths, by = "g", decimals = 14)
  expect_identical(base::names(groups), c("a", "b", "c"))
  expect_identical(format(groups$b), format(summarize_data(eighths[eighths$g == "b", ], decimals = 14)))
  expect_identical(sum(vapply(groups, function(s) s$size, 0)), 30)
  # 0.1 as a double is not the decimal 0.1.
  tenth <- summarize_data(data.frame(x = c(0.1, 0.1, 0.4)), decimals = 26)
  expect_false(identical(tenth$exact_means,
                         summarize_data(data.frame(x = c("0.1", "0.1", "0.4")), columns = "x", decimals = 26)$exact_means))
  expect_warning(flat <- summarize_data(data.frame(x = c("0.2", "0.2", "0.2")), columns = "x", decimals = 26),
                 class = "bimix_no_spread_summarised")
  expect_identical(summarize_data(data.frame(x = c("0.1", "0.1", "0.4")), columns = "x", decimals = 26)$exact_means,
                   flat$exact_means)
  expect_warning(summarize_data(data.frame(x = 1, y = 2)), class = "bimix_one_row")
})

test_that("missing values, values that are no numbers and infinities are the core's errors, with their row", {
  gaps <- data.frame(x = c(1, NA, 3, 4), y = c("1", "2", "3", NA), stringsAsFactors = FALSE)
  missing <- tryCatch(summarize_data(gaps, columns = c("x", "y")), bimix_error = function(e) e)
  expect_s3_class(missing, "bimix_bad_value")
  expect_identical(missing$element, 2)
  dropped <- summarize_data(gaps, columns = c("x", "y"), drop_missing = TRUE)
  expect_identical(c(dropped$rows, dropped$dropped, dropped$size), c(2, 2, 2))
  expect_output(print(dropped), "2 left out for a missing value")
  word <- tryCatch(summarize_data(data.frame(x = c("1", "two", "3")), columns = "x"), bimix_error = function(e) e)
  expect_s3_class(word, "bimix_bad_value")
  expect_identical(c(word$element, word$token), c(2, "two"))
  expect_s3_class(tryCatch(summarize_data(data.frame(x = c(1, Inf))), bimix_error = function(e) e), "bimix_bad_value")
  expect_error(summarize_data(data.frame(g = c("a", NA), x = 1:2), by = "g"), "holds missing values")
  expect_error(summarize_data(data.frame(x = "a"), columns = "z"), "lacks the column")
})

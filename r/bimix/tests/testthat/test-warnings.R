# The findings that are no errors, as R warnings of their own classes.

test_that("a total beyond BimixD's 16-bit counts is a warning, and the result stands", {
  big <- bimix_sample(1, 1, size = 40000)
  expect_warning(total <- pool_samples(list(big, big)), class = "bimix_size_16bit")
  expect_identical(total$size, 80000)
})

test_that("a number longer than 64 bytes is read as two elements, with a warning", {
  long <- paste0("0.", strrep("1", 68))
  text <- paste(long, "1 1", "\r\n")
  expect_warning(x <- read_sample(charToRaw(text), 1, name = "long.txt"), class = "bimix_token_split")
  expect_identical(x$exact_sds, c(V1 = "111111E0"))
  condition <- tryCatch(read_sample(charToRaw(text), 1, name = "long.txt"), warning = function(w) w)
  expect_match(conditionMessage(condition), "^'long.txt': warning: element 1 of 4")
})

test_that("the check refuses a matrix beyond its rounding and warns of one only not positive semidefinite as written", {
  # x3 = x1 + x2: the true correlation is 0.70710678...
  sample_of <- function(r) {
    zero <- paste0("0.", strrep("0", nchar(r) - 2))
    corr <- matrix(c("1", zero, r, zero, "1", r, r, r, "1"), 3)
    text <- paste0(" 1 2 3\r\n 1 1 1.41421\r\n", paste0(" ", apply(corr, 1, paste, collapse = " "), "\r\n",
                                                             collapse = ""), " 20\r\n")
    read_sample(charToRaw(text), 3, name = "c.txt")
  }
  refused <- tryCatch(pool_samples(list(sample_of("0.7072")), check = TRUE), error = function(e) e)
  expect_s3_class(refused, "bimix_impossible")
  expect_identical(refused$findings$check, "bimix_not_psd")
  expect_warning(x <- pool_samples(list(sample_of("0.70711")), check = TRUE), class = "bimix_not_psd_as_written")
  condition <- tryCatch(pool_samples(list(sample_of("0.70711")), check = TRUE), warning = function(w) w)
  expect_match(conditionMessage(condition), "^'c.txt': warning: .*not positive semidefinite")
  expect_identical(x$size, 20)
})

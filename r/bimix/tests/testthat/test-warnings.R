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
  expect_match(conditionMessage(condition), "^'long.txt': element 1 of 4")
})

# Every kind of the library's errors as its condition, with its record; the
# places of the table that every face must agree on.

bytes <- function(text) charToRaw(text)
two <- " 1.5 2\r\n 0.5 1\r\n 1 0.3\r\n 0.3 1\r\n 10\r\n"

test_that("each kind of error is a condition of its own class, with the library's message and record", {
  one <- bimix_sample(3, 1, size = 0)
  other <- bimix_sample(5, 2, size = 4)
  flat <- bimix_sample(c(2, 5), c(0, 1), size = 1)
  flat_too <- bimix_sample(c(2, 6), c(0, 1), size = 1)
  half <- bimix_sample(1, 1, size = "2.5")
  cases <- list(
    list(quote(read_sample(bytes(" 1.5 2\r\n 0.5 x\r\n"), 2, name = "a.txt")), "bimix_bad_number", 106L),
    list(quote(read_sample(bytes(" 1.5 2\r\n 0.5"), 2)), "bimix_not_enough", 0L),
    list(quote(read_sample(file.path(tempdir(), "no such file.txt"))), "bimix_file_error", 2L),
    list(quote(pool_pair(one, other)), "bimix_arithmetic_fault", 200L),
    list(quote(pool_pair(bimix_sample(1, 1, size = 40000), bimix_sample(1, 1, size = 30000))),
         "bimix_arithmetic_fault", 215L),
    list(quote(pool_samples(list(flat, flat_too))), "bimix_no_spread", 0L),
    list(quote(pool_samples(list(half, other))), "bimix_bad_size", 1L),
    list(quote(pool_samples(list(bimix_sample(1, 1, size = 1)))), "bimix_bad_size", 3L),
    list(quote(pool_samples(list(other), decimals = 27)), "bimix_bad_argument", 0L),
    list(quote(read_sample(bytes("1 2 3"))), "bimix_bad_count", 0L),
    list(quote(pool_samples(list(other, bimix_sample(c(1, 2), c(1, 1), size = 3)))), "bimix_mismatch", 0L),
    list(quote(bimix_sample(1, "1,5", size = 3)), "bimix_bad_number", 106L))
  for (case in cases) {
    condition <- tryCatch(eval(case[[1]]), error = function(e) e)
    label <- deparse(case[[1]])
    expect_s3_class(condition, c(case[[2]], "bimix_error", "error", "condition"), exact = TRUE)
    expect_identical(condition$number, case[[3]], info = label)
    expect_true(nzchar(conditionMessage(condition)), info = label)
  }
  bad <- tryCatch(read_sample(bytes(" 1.5 2\r\n 0.5 x\r\n"), 2, name = "a.txt"), error = function(e) e)
  expect_identical(conditionMessage(bad),
                   "'a.txt': line 2, column 6 (byte 14): element 4 of 9, standard deviation of variable 2: not a number: 'x'")
  expect_identical(bad[c("file", "element", "offset", "line", "column", "token")],
                   list(file = "a.txt", element = 4, offset = 14, line = 2, column = 6, token = "x"))
  missing <- tryCatch(read_sample(file.path(tempdir(), "no such file.txt")), error = function(e) e)
  expect_identical(missing$operation, "open")
  short <- tryCatch(read_sample(bytes(" 1.5 2\r\n 0.5"), 2), error = function(e) e)
  expect_identical(short$ending, "end_of_file")
  expect_identical(tryCatch(pool_samples(list(flat, flat_too)), error = function(e) e)$variable, 1L)
})

test_that("every place of the shared table of locations is the package's too", {
  skip_if_not_installed("jsonlite")
  table <- Sys.getenv("BIMIX_LOCATIONS")
  if (!nzchar(table) || !file.exists(table)) skip("no table of locations in BIMIX_LOCATIONS")
  for (case in jsonlite::fromJSON(table, simplifyDataFrame = FALSE)) {
    content <- as.raw(utf8ToInt(case$content))
    condition <- tryCatch(read_sample(content, case$n), error = function(e) e)
    expect_s3_class(condition, paste0("bimix_", case$kind))
    expect_identical(condition[c("element", "offset", "line", "column")],
                     lapply(case[c("element", "offset", "line", "column")], as.double),
                     info = case$name)
    if (!is.null(case$ending)) expect_identical(condition$ending, case$ending, info = case$name)
    expect_identical(unname(byte_place(content, case$offset)[1, ]), as.double(c(case$line, case$column)), info = case$name)
  }
})

test_that("a chain's stop names the step's file, and later adds are refused", {
  folder <- tempfile("chain")
  dir.create(folder)
  on.exit(unlink(folder, recursive = TRUE))
  files <- file.path(folder, c("a.txt", "b.txt", "c.txt"))
  writeBin(bytes(two), files[1])
  writeBin(bytes(two), files[2])
  writeBin(bytes(" 1.5 2\r\n 0.5 1\r\n 1 0.3\r\n 0.3 1\r\n 65530\r\n"), files[3])
  stop <- tryCatch(chain_samples(files), error = function(e) e)
  expect_s3_class(stop, "bimix_arithmetic_fault")
  expect_identical(stop$number, 215L)
  expect_identical(stop$sample, 3)
  expect_identical(stop$file, files[3])
})

test_that("wrong R arguments are R's own errors, not the library's", {
  expect_error(read_sample(42), "file must be one path")
  expect_error(bimix_sample(1:2, 1:2, diag(3), size = 5), "corr must be a 2 x 2 matrix")
  expect_error(write_sample(bimix_sample(1, 1, size = 3), ""), "file must be one path")
  expect_error(pool_samples(list(1, 2)), "each sample must be")
})

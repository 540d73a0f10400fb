# Raw data to sample statistics: the observations of a data frame's columns
# summarised exactly by the library (numbers as the exact binary values of
# their doubles, texts as the exact values they denote), the whole frame or
# each group of a grouping column.

# The columns that hold numbers, the grouping column aside.
number_columns <- function(data, by) {
  chosen <- base::names(data)[vapply(data, function(column) is.numeric(column) && !is.factor(column), TRUE)]
  setdiff(chosen, by)
}

# A column as the C glue takes it: doubles, or texts (NA a missing value).
column_values <- function(column, name) {
  if (is.factor(column)) column <- as.character(column)
  if (is.character(column)) return(unname(column))
  if (is.numeric(column)) return(as.double(unname(column)))
  stop("column '", name, "' holds neither numbers nor texts", call. = FALSE)
}

summarize_rows <- function(data, columns, decimals, drop_missing, call) {
  values <- lapply(columns, function(name) column_values(data[[name]], name))
  result <- answer_value(.Call(bimix_r_summarize, values, columns, as.double(nrow(data)), isTRUE(drop_missing),
                               as.integer(decimals)), call)
  new_sample(result$stats, "summary", "", columns, as.integer(decimals),
             list(text = result$text, rows = result$rows, dropped = result$dropped))
}

summarize_data <- function(data, by = NULL, columns = NULL, decimals = 10, drop_missing = FALSE) {
  call <- sys.call()
  if (is.matrix(data)) data <- as.data.frame(data, stringsAsFactors = FALSE)
  if (!is.data.frame(data)) stop("data must be a data frame or a matrix", call. = FALSE)
  if (!is.null(by)) {
    if (!is.character(by) || length(by) != 1 || !(by %in% base::names(data)))
      stop("by must name one column of data", call. = FALSE)
    if (anyNA(data[[by]])) stop("the grouping column '", by, "' holds missing values", call. = FALSE)
  }
  if (is.null(columns)) columns <- number_columns(data, by)
  columns <- as.character(columns)
  absent <- setdiff(columns, base::names(data))
  if (length(absent)) stop("data lacks the column(s) ", paste(absent, collapse = ", "), call. = FALSE)
  if (!length(columns)) stop("no columns to summarise", call. = FALSE)
  if (is.null(by)) return(summarize_rows(data, columns, decimals, drop_missing, call))
  groups <- split(seq_len(nrow(data)), data[[by]], drop = TRUE)
  lapply(groups, function(rows) summarize_rows(data[rows, , drop = FALSE], columns, decimals, drop_missing, call))
}

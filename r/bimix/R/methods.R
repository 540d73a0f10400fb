# The methods of bimix_sample: print, summary and as.data.frame.

origin_text <- function(x) {
  switch(x$origin,
         read = if (nzchar(x$file)) paste0("read from '", x$file, "'") else "read from bytes",
         built = "built from its statistics",
         pair = "pooled as one BimixD run pools two samples",
         pool = paste0("pooled exactly from ", x$samples, " samples, ", x$decimals, " decimals"),
         within = paste0("the pooled within-group statistics of ", x$samples, " samples, ", x$decimals,
                         " decimals"),
         chain = paste0("the total of a chain of ", x$steps, " BimixD runs"),
         summary = paste0("summarised exactly from ", format(x$rows, scientific = FALSE), " rows",
                          if (isTRUE(x$dropped > 0))
                            paste0(" (", format(x$dropped, scientific = FALSE), " left out for a missing value)"),
                          ", ", x$decimals, " decimals"),
         x$origin)
}

# The size as a whole number where a double holds it, else its exact text.
size_text <- function(x) {
  if (is.finite(x$size) && x$size == round(x$size) && abs(x$size) < 2^53) format(x$size, scientific = FALSE)
  else x$exact_size
}

print.bimix_sample <- function(x, digits = getOption("digits"), ...) {
  cat("bimix sample of ", x$n, if (x$n == 1) " variable" else " variables", ", size ", size_text(x),
      "\n", origin_text(x), "\n", sep = "")
  if (x$n > 0) {
    print(data.frame(mean = x$means, sd = x$sds, row.names = variable_names(x)), digits = digits, ...)
    if (x$n > 1) {
      cat("correlations (a row a line of the matrix):\n")
      print(x$corr, digits = digits, ...)
    }
  }
  invisible(x)
}

summary.bimix_sample <- function(object, ...) {
  x <- object
  off <- x$corr
  if (x$n > 0) diag(off) <- NA
  table <- data.frame(mean = x$means, sd = x$sds,
                      min_correlation = if (x$n > 1) apply(off, 1, min, na.rm = TRUE) else rep(NA_real_, x$n),
                      max_correlation = if (x$n > 1) apply(off, 1, max, na.rm = TRUE) else rep(NA_real_, x$n),
                      row.names = variable_names(x))
  # The check of impossible statistics, as bimix-pool --check makes it.
  problem <- ""
  findings <- findings_frame(list())
  pool <- answer_value(.Call(bimix_r_pool_new, as.integer(x$n), TRUE), sys.call())
  answer <- .Call(bimix_r_pool_add, pool, sample_handle(x), "")
  findings <- findings_frame(answer$notes)
  if (!is.null(answer$error)) problem <- answer$error$message
  structure(list(n = x$n, size = size_text(x), origin = origin_text(x), table = table, findings = findings,
                 problem = problem), class = "summary.bimix_sample")
}

print.summary.bimix_sample <- function(x, digits = getOption("digits"), ...) {
  cat("bimix sample of ", x$n, if (x$n == 1) " variable" else " variables", ", size ", x$size, "\n",
      x$origin, "\n", sep = "")
  if (x$n > 0) print(x$table, digits = digits, ...)
  if (nzchar(x$problem)) cat("not to be pooled exactly: ", x$problem, "\n", sep = "")
  if (nrow(x$findings) == 0 && !nzchar(x$problem)) cat("no impossible statistics\n")
  if (nrow(x$findings) > 0) {
    cat("impossible statistics:\n")
    for (text in x$findings$text) cat("  ", text, "\n", sep = "")
  }
  invisible(x)
}

as.data.frame.bimix_sample <- function(x, row.names = NULL, optional = FALSE, exact = FALSE, ...) {
  variables <- variable_names(x)
  pick <- function(number, text) if (exact) unname(text) else unname(number)
  frame <- data.frame(variable = variables, mean = pick(x$means, x$exact_means), sd = pick(x$sds, x$exact_sds),
                      stringsAsFactors = FALSE)
  corr <- if (exact) x$exact_corr else x$corr
  for (k in seq_len(x$n)) frame[[variables[k]]] <- unname(corr[, k])
  frame$n <- rep(if (exact) x$exact_size else x$size, x$n)
  if (!is.null(row.names)) rownames(frame) <- row.names
  frame
}

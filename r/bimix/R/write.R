# The layout's text of a sample, by the programs' output rules, and its
# writing to a file as the programs write their output.

layout_bytes <- function(x, decimals, call) {
  # A pool's result is its own text (a value that rounds to zero keeps its
  # sign there, which the value read back has lost).
  if (!is.null(x$text) && (is.null(decimals) || identical(as.integer(decimals), x$decimals))) return(x$text)
  if (is.null(decimals)) decimals <- x$decimals
  decimals <- if (is.null(decimals) || is.na(decimals)) NA_integer_ else as.integer(decimals)
  answer_value(.Call(bimix_r_format, sample_handle(x), decimals), call)
}

format.bimix_sample <- function(x, decimals = NULL, ...) {
  rawToChar(layout_bytes(x, decimals, sys.call()))
}

write_sample <- function(x, file, decimals = NULL) {
  if (!is.character(file) || length(file) != 1 || is.na(file) || !nzchar(file))
    stop("file must be one path (to see the text, use cat(format(x)))", call. = FALSE)
  call <- sys.call()
  left <- answer_value(.Call(bimix_r_write, path.expand(file), layout_bytes(x, decimals, call)), call)
  # Written, but the temporary file it was written through is still there.
  if (!is.null(left))
    warning(structure(class = c("bimix_leftover", "bimix_warning", "warning", "condition"),
                      list(message = left, call = call)))
  invisible(file)
}

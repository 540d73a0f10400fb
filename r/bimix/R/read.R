# read_sample: a sample statistics file, from a path or from bytes.

read_sample <- function(file, n = NULL, name = NULL, names = NULL) {
  call <- sys.call()
  n <- if (is.null(n)) NA_integer_ else as.integer(n)
  if (is.raw(file)) {
    label <- if (is.null(name)) "" else as.character(name)
    handle <- answer_value(.Call(bimix_r_read, file, label, n), call)
  } else {
    if (!is.character(file) || length(file) != 1 || is.na(file)) stop("file must be one path or a raw vector")
    label <- file
    handle <- answer_value(.Call(bimix_r_read, path.expand(file), "", n), call)
  }
  new_sample(handle, "read", label, names)
}

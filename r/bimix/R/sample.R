# The bimix_sample object: one sample's statistics as the library holds them
# (a handle on its bimix_stats), with their views for R: the means, standard
# deviations, correlation matrix and size as doubles and as exact decimal
# texts, and the names of the variables.

default_names <- function(n) if (n > 0) paste0("V", seq_len(n)) else character()

check_names <- function(names, n) {
  if (is.null(names)) return(default_names(n))
  names <- as.character(names)
  if (length(names) != n || anyNA(names)) stop("names must be ", n, " texts, one a variable", call. = FALSE)
  names
}

new_sample <- function(handle, origin, file = "", names = NULL, decimals = NA_integer_, extra = list()) {
  views <- .Call(bimix_r_views, handle)
  x <- c(list(n = views$n, means = views$means, sds = views$sds, corr = views$corr, size = views$size,
              exact_means = views$means_text, exact_sds = views$sds_text, exact_corr = views$corr_text,
              exact_size = views$size_text, origin = origin, file = file, decimals = decimals),
         extra, list(handle = handle))
  class(x) <- "bimix_sample"
  variable_names(x) <- check_names(names, views$n)
  x
}

variable_names <- function(x) {
  stopifnot(inherits(x, "bimix_sample"))
  names(x$means)
}

`variable_names<-` <- function(x, value) {
  stopifnot(inherits(x, "bimix_sample"))
  value <- check_names(value, x$n)
  names(x$means) <- names(x$sds) <- names(x$exact_means) <- names(x$exact_sds) <- value
  dimnames(x$corr) <- dimnames(x$exact_corr) <- list(value, value)
  x
}

# The library's object of a sample.  A sample restored from a saved session
# has lost it: it is made again from the exact values (whose six-byte views
# are then those of their decimal texts).
sample_handle <- function(x) {
  if (!inherits(x, "bimix_sample")) stop("not a bimix_sample", call. = FALSE)
  if (.Call(bimix_r_held, x$handle)) return(x$handle)
  answer_value(.Call(bimix_r_build, as.integer(x$n), unname(x$exact_means), unname(x$exact_sds),
                     unname(x$exact_corr), x$exact_size), sys.call(-1))
}

# Whether two samples hold the same values exactly.
same_values <- function(x, y) .Call(bimix_r_equal, sample_handle(x), sample_handle(y))

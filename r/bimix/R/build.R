# Samples built from their statistics: numbers or texts of the files' number
# syntax, or a data frame as as.data.frame() makes it, or groups of one
# variable given as a data frame of sizes, means and standard deviations.

# Numbers as the exact binary value of their doubles, texts as written.
values_of <- function(values, what) {
  if (is.factor(values)) values <- as.character(values)
  if (is.character(values)) return(unname(values))
  if (is.numeric(values) || is.logical(values)) return(as.double(unname(values)))
  stop(what, " must be numbers or texts", call. = FALSE)
}

bimix_sample <- function(means, sds, corr = NULL, size, names = NULL) {
  if (is.data.frame(means)) return(sample_of_frame(means, names))
  n <- length(means)
  if (is.null(names)) {
    names <- if (!is.null(base::names(means))) base::names(means)
             else if (!is.null(colnames(corr))) colnames(corr)
  }
  if (is.null(corr)) corr <- diag(1, n)
  corr <- as.matrix(corr)
  if (!identical(dim(corr), c(n, n))) stop("corr must be a ", n, " x ", n, " matrix", call. = FALSE)
  if (length(size) != 1) stop("size must be one number or text", call. = FALSE)
  handle <- answer_value(.Call(bimix_r_build, as.integer(n), values_of(means, "means"), values_of(sds, "sds"),
                               values_of(as.vector(corr), "corr"), values_of(size, "size")), sys.call())
  new_sample(handle, "built", "", names)
}

# The data frame of as.data.frame(): a row a variable, its name, mean, sd,
# its line of the correlation matrix under the variables' names, and n.
sample_of_frame <- function(frame, names) {
  needed <- c("variable", "mean", "sd", "n")
  missing <- setdiff(needed, base::names(frame))
  if (length(missing)) stop("the data frame lacks the column(s) ", paste(missing, collapse = ", "), call. = FALSE)
  variables <- as.character(frame$variable)
  absent <- setdiff(variables, base::names(frame))
  if (length(absent)) stop("the data frame lacks the correlation column(s) ", paste(absent, collapse = ", "),
                           call. = FALSE)
  corr <- do.call(cbind, lapply(variables, function(v) values_of(frame[[v]], "corr")))
  if (length(unique(frame$n)) > 1) stop("the column n must hold one size", call. = FALSE)
  bimix_sample(values_of(frame$mean, "mean"), values_of(frame$sd, "sd"), matrix(corr, nrow(frame)),
               frame$n[1], if (is.null(names)) variables else names)
}

group_samples <- function(data, n = "n", mean = "mean", sd = "sd", name = "x") {
  if (!is.data.frame(data)) stop("data must be a data frame", call. = FALSE)
  missing <- setdiff(c(n, mean, sd), base::names(data))
  if (length(missing)) stop("data lacks the column(s) ", paste(missing, collapse = ", "), call. = FALSE)
  samples <- lapply(seq_len(nrow(data)), function(k)
    bimix_sample(values_of(data[[mean]][k], mean), values_of(data[[sd]][k], sd), size = values_of(data[[n]][k], n),
                 names = name))
  base::names(samples) <- rownames(data)
  samples
}

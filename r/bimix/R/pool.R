# Pooling: two samples as one BimixD run, any number exactly as bimix-pool
# pools them, groups of one variable, and the chain of BimixD runs.

pool_pair <- function(x, y, names = NULL) {
  call <- sys.call()
  handle <- answer_value(.Call(bimix_r_pool_pair, sample_handle(x), sample_handle(y)), call)
  new_sample(handle, "pair", "", if (is.null(names) && inherits(x, "bimix_sample")) variable_names(x) else names)
}

# The samples to add, one at a time: paths, raw vectors (named by their
# names in the list) or samples.
each_source <- function(samples) {
  if (inherits(samples, "bimix_sample")) samples <- list(samples)
  if (is.character(samples)) samples <- as.list(samples)
  if (!is.list(samples)) stop("samples must be a list of paths, raw vectors or bimix samples, or a vector of paths",
                              call. = FALSE)
  samples
}

# Adds one sample to a pool (chain = FALSE) or a chain.
add_source <- function(handle, entry, label, chain) {
  if (inherits(entry, "bimix_sample")) {
    source <- sample_handle(entry)
    label <- ""
  } else if (is.raw(entry)) {
    source <- entry
  } else if (is.character(entry) && length(entry) == 1 && !is.na(entry)) {
    source <- path.expand(entry)
    label <- ""
  } else {
    stop("each sample must be a path, a raw vector or a bimix sample", call. = FALSE)
  }
  if (chain) .Call(bimix_r_chain_add, handle, source, label) else .Call(bimix_r_pool_add, handle, source, label)
}

first_names <- function(samples) {
  for (entry in samples) if (inherits(entry, "bimix_sample")) return(variable_names(entry))
  NULL
}

labels_of <- function(samples) {
  labels <- base::names(samples)
  if (is.null(labels)) rep("", length(samples)) else ifelse(is.na(labels), "", labels)
}

pool_samples <- function(samples, decimals = 10, n = NULL, check = FALSE, names = NULL,
                         statistics = c("joined", "within")) {
  call <- sys.call()
  statistics <- match.arg(statistics)
  samples <- each_source(samples)
  n <- if (is.null(n)) NA_integer_ else as.integer(n)
  pool <- answer_value(.Call(bimix_r_pool_new, n, isTRUE(check)), call)
  labels <- labels_of(samples)
  findings <- list()
  for (k in seq_along(samples)) {
    answer <- add_source(pool, samples[[k]], labels[k], chain = FALSE)
    findings <- c(findings, Filter(function(note) identical(note$severity, "impossible"), answer$notes))
    answer_value(answer, call)
  }
  if (length(samples) == 0) stop("no samples to pool", call. = FALSE)
  if (length(findings)) raise_impossible(findings, call)
  result <- answer_value(.Call(bimix_r_pool_finish, pool, as.integer(decimals), statistics == "within"), call)
  if (is.null(names)) names <- first_names(samples)
  new_sample(result$stats, if (statistics == "within") "within" else "pool", "", names, as.integer(decimals),
             list(samples = result$samples, text = result$text))
}

# Impossible statistics found by the check: one error that lists them all.
raise_impossible <- function(findings, call) {
  frame <- findings_frame(findings)
  first <- finding_text(findings[[1]])
  more <- if (nrow(frame) > 1) paste0(" (and ", nrow(frame) - 1, " more: see the condition's findings)") else ""
  stop(structure(class = c("bimix_impossible", "bimix_error", "error", "condition"),
                 list(message = paste0(first, more), call = call, findings = frame)))
}

pool_groups <- function(data, n = "n", mean = "mean", sd = "sd", name = "x", decimals = 10, check = FALSE,
                        statistics = c("joined", "within")) {
  pool_samples(group_samples(data, n, mean, sd, name), decimals = decimals, check = check,
               statistics = match.arg(statistics))
}

chain_samples <- function(samples, n = NULL, names = NULL) {
  call <- sys.call()
  samples <- each_source(samples)
  n <- if (is.null(n)) NA_integer_ else as.integer(n)
  chain <- answer_value(.Call(bimix_r_chain_new, n), call)
  labels <- labels_of(samples)
  for (k in seq_along(samples)) answer_value(add_source(chain, samples[[k]], labels[k], chain = TRUE), call)
  if (length(samples) < 2) stop("a chain needs two samples or more", call. = FALSE)
  result <- answer_value(.Call(bimix_r_chain_finish, chain), call)
  if (is.null(names)) names <- first_names(samples)
  new_sample(result$stats, "chain", "", names, extra = list(steps = result$steps))
}

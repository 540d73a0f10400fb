# The library's errors and findings as R conditions.  Every error of the
# library is a condition of class c(<its kind>, "bimix_error", "error",
# "condition") whose message is the library's own one-line message and whose
# fields are its error record; an interrupt of a long call is an "interrupt"
# condition, as R's own is, of class "bimix_interrupted".  A finding that is
# no error (a total size beyond BimixD's 16-bit counts, a number split after
# 64 bytes, numbers after the size) is a warning of class c(<its kind>,
# "bimix_warning", "warning", "condition").

error_condition <- function(record, call) {
  fields <- record[setdiff(names(record), c("class", "message", "kind"))]
  structure(class = c(record$class, "bimix_error", "error", "condition"),
            c(list(message = record$message, call = call), fields))
}

raise_error <- function(record, call) {
  if (identical(record$class, "bimix_interrupted")) {
    fields <- record[setdiff(names(record), c("class", "message", "kind"))]
    condition <- structure(class = c("bimix_interrupted", "interrupt", "condition"),
                           c(list(message = record$message, call = call), fields))
    # Handlers of "interrupt" see it; without one, back to the top level as
    # after R's own interrupt.
    signalCondition(condition)
    invokeRestart("abort")
  }
  stop(error_condition(record, call))
}

# The text of a finding: the library's own line, with the file it is about.
finding_text <- function(note) note$message

raise_warnings <- function(notes, call) {
  for (note in notes) {
    if (!identical(note$severity, "warning")) next
    condition <- structure(class = c(note$class, "bimix_warning", "warning", "condition"),
                           list(message = finding_text(note), call = call, code = note$code,
                                file = note$file, sample = note$sample, element = note$element))
    warning(condition)
  }
}

# The findings of the check of impossible statistics, as a data frame.
findings_frame <- function(notes) {
  impossible <- Filter(function(note) identical(note$severity, "impossible"), notes)
  data.frame(sample = vapply(impossible, function(n) n$sample, 0),
             file = vapply(impossible, function(n) n$file, ""),
             element = vapply(impossible, function(n) n$element, 0),
             check = vapply(impossible, function(n) n$class, ""),
             text = vapply(impossible, function(n) n$text, ""),
             stringsAsFactors = FALSE)
}

# The value of a call of the C glue: its warnings raised, its error signalled.
answer_value <- function(answer, call) {
  raise_warnings(answer$notes, call)
  if (!is.null(answer$error)) raise_error(answer$error, call)
  answer$value
}

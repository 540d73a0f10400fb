\name{bimix_error}
\alias{bimix_error}
\alias{bimix_warning}
\alias{bimix_interrupted}
\title{The conditions of the library}
\description{
  Every failure of the library is signalled as a condition of class
  \code{c(KIND, "bimix_error", "error", "condition")}, whose message is the
  library's one-line message (the one every face of bimix shows) and whose
  fields are its error record.  The kinds:
  \describe{
    \item{\code{bimix_bad_number}}{a token that is not a number (106);}
    \item{\code{bimix_not_enough}}{the data end before the last element
      (\code{ending}: \code{"end_of_file"}, \code{"empty_line"} or
      \code{"ctrl_z"});}
    \item{\code{bimix_file_error}}{a file operation failed (\code{number}:
      the system's error number; \code{operation});}
    \item{\code{bimix_arithmetic_fault}}{a stop of BimixD's arithmetic:
      200, 205, 207, 215;}
    \item{\code{bimix_no_spread}}{a variable's pooled variance is 0
      (\code{variable});}
    \item{\code{bimix_bad_size}}{a size that is not a whole number of at
      least 1 (\code{number} 1), one of \eqn{10^{19}} or more (2), a total
      of 1 (3);}
    \item{\code{bimix_bad_argument}}{an argument out of range
      (\code{detail});}
    \item{\code{bimix_bad_count}}{an element count that gives no number of
      variables (\code{element}: the count);}
    \item{\code{bimix_mismatch}}{samples of different numbers of variables
      (\code{variables}, \code{expected});}
    \item{\code{bimix_bad_value}}{an observation of \code{\link{summarize_data}}
      that is missing, not a number, or infinite (\code{element}: its row;
      \code{token}: its text);}
    \item{\code{bimix_no_memory}, \code{bimix_internal}}{memory ran out; a
      fault of the library itself.}
  }
  The fields: \code{number}, \code{operation}, \code{ending}, \code{file},
  \code{sample} (the 1-based sample of a pool or chain), \code{variables},
  \code{element}, \code{offset}, \code{line}, \code{column} (where the
  element's token begins: the line as an editor shows it, the column and
  the byte offset counted from 1), \code{variable}, \code{expected},
  \code{token}, \code{detail}, \code{leftover} and \code{leftover_path}
  (a write that failed after the first changed byte of the file it
  replaces: \code{"complete"}, and the temporary file that holds the
  complete new content, which the message names on its second line).
  The check of \code{\link{pool_samples}}
  signals \code{bimix_impossible}, whose \code{findings} list what it found.

  An interrupt (Ctrl-C) while the library reads or writes ends its call
  cleanly and is signalled as an \code{"interrupt"} condition, as R's own
  is, of class \code{c("bimix_interrupted", "interrupt", "condition")}:
  not an error, so that a handler of \code{bimix_error} does not take it.

  A finding that is no error is a warning of class \code{c(KIND,
  "bimix_warning", "warning", "condition")}: \code{bimix_size_16bit} (a
  total size beyond BimixD's 16-bit counts), \code{bimix_token_split} (a
  number longer than 64 bytes, read as two elements),
  \code{bimix_data_after_size} (numbers after the size, which are ignored),
  \code{bimix_not_psd_as_written} (see \code{\link{pool_samples}}'s
  check), \code{bimix_leftover} (a file written whole whose temporary
  file could not be removed, named by the message).  The message of a
  finding is the library's own line, as bimix-pool writes it.
}
\examples{
e <- tryCatch(read_sample(charToRaw(" 1 2\r\n 0.5 1,5\r\n"), n = 2, name = "a.txt"),
              bimix_error = function(e) e)
class(e)
conditionMessage(e)
e[c("element", "line", "column", "token")]
}

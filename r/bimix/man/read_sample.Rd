\name{read_sample}
\alias{read_sample}
\title{Read a sample statistics file}
\description{
  Reads the statistics of one sample from a file, or from its bytes, by the
  reader's rules of the bimix programs: the numbers in any split over lines,
  CR or CR LF line ends (a lone LF only separates), \code{$} exponents
  (\code{1E$10} is \eqn{10^{16}}), the byte Ctrl-Z or an empty line after a
  number ending the data early, whatever follows the size ignored.
}
\usage{
read_sample(file, n = NULL, name = NULL, names = NULL)
}
\arguments{
  \item{file}{a path, or a raw vector of the file's bytes.  The empty path
    is the process's standard input.}
  \item{n}{the number of variables; \code{NULL} takes it from the file,
    which then holds \eqn{(n + 1)^2} numbers up to the end of its data.}
  \item{name}{for bytes, the name that messages give them.}
  \item{names}{the names of the variables (default \code{V1}, \code{V2},
    \ldots); see \code{\link{variable_names}}.}
}
\value{
  A \code{bimix_sample}: a list with \code{n}; \code{means}, \code{sds},
  \code{corr} (row \eqn{l} is line \eqn{l} of the file's matrix) and
  \code{size} as doubles (each the double nearest to the exact value);
  \code{exact_means}, \code{exact_sds}, \code{exact_corr} and
  \code{exact_size}, the exact values as decimal texts such as
  \code{"25E-2"} (which \code{as.numeric} reads); \code{origin},
  \code{file}; and the library's handle of the sample.  Every value is
  taken as written: a negative standard deviation or a size of 150.9 is
  read as it stands (\code{summary} checks them).
}
\seealso{\code{\link{bimix_error}} for the conditions of a file that cannot
  be read, \code{\link{bimix_sample}} to build a sample from its statistics.}
\examples{
file <- tempfile(fileext = ".txt")
writeLines(c(" 1.5 2", " 0.5 1", " 1 0.3", " 0.3 1", " 10"), file, sep = "\r\n")
x <- read_sample(file)
x$means
x$exact_corr
read_sample(charToRaw("1.5 2 0.5 1 1 0.3 0.3 1 10"), n = 2, names = c("a", "b"))
tryCatch(read_sample(charToRaw("1.5 2 0.5 x"), n = 2, name = "bad.txt"),
         bimix_bad_number = function(e) c(line = e$line, column = e$column))
unlink(file)
}

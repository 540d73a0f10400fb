\name{write_sample}
\alias{write_sample}
\alias{format.bimix_sample}
\title{The layout's text of a sample, and its file}
\description{
  \code{format} gives the text of a sample in the layout of the programs
  (a line of means, one of standard deviations, a line per line of the
  correlation matrix with 1 on its diagonal, the size; CR LF line ends);
  \code{write_sample} writes it to a file as the programs write their
  output: a file that is replaced stays as it was until the new one is
  complete, and a failure or an interrupt before then leaves it as it was.
}
\usage{
\method{format}{bimix_sample}(x, decimals = NULL, ...)
write_sample(x, file, decimals = NULL)
}
\arguments{
  \item{x}{a \code{bimix_sample}.}
  \item{decimals}{\code{NULL}: as the sample's origin writes it (BimixD's
    totals, ten decimals of its six-byte values, for every sample but the
    result of \code{\link{pool_samples}}, which is bimix-pool's text with
    its decimals); a number from 1 to 26: every value rounded once to that
    many decimals, as bimix-pool writes them.}
  \item{file}{the path to write.}
  \item{\dots}{not used.}
}
\value{\code{format}: the text, one string.  \code{write_sample}: the path,
  invisibly.}
\examples{
x <- bimix_sample(c(1234.5678, -3.25), c(2.5, 0.125),
                  matrix(c(1, -0.4321, -0.4321, 1), 2), size = 150)
cat(format(x))
cat(format(x, decimals = 4))
file <- tempfile(fileext = ".txt")
write_sample(x, file)
identical(format(read_sample(file)), format(x))
unlink(file)
}

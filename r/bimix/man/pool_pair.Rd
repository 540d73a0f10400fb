\name{pool_pair}
\alias{pool_pair}
\title{Two samples pooled as one BimixD run pools them}
\description{
  Pools two samples of the same variables exactly as the program BimixD
  does: each value as the six-byte real that its read stage stores, the
  pooling in 80-bit extended arithmetic, the totals as the run writes them
  (ten decimals) read back, so that the result of one pair is the input of
  the next as a total file is.  The result is the same to the last bit on
  every machine.
}
\usage{
pool_pair(x, y, names = NULL)
}
\arguments{
  \item{x, y}{two \code{bimix_sample}s of the same number of variables (1
    to 50).}
  \item{names}{the result's variable names (default those of \code{x}).}
}
\value{A \code{bimix_sample} whose \code{format()} is the very file that
  BimixD writes.}
\section{Stops}{
  Where a run of BimixD stops with a run-time error, \code{pool_pair}
  signals a condition of class \code{bimix_arithmetic_fault} with that
  \code{number}: 200 (division by zero: a sample size of 0, a variable
  without spread), 205 (a value beyond the six-byte real), 207 (an
  invalid operation), 215 (sizes that add up to more than 65535).
}
\examples{
a <- bimix_sample(c(169.38, 68.61), c(7.57, 10.41), matrix(c(1, 0.677, 0.677, 1), 2), size = 40)
b <- bimix_sample(c(176.64, 79.56), c(7.59, 9.93), matrix(c(1, 0.794, 0.794, 1), 2), size = 35)
total <- pool_pair(a, b)
cat(format(total))
tryCatch(pool_pair(a, bimix_sample(c(1, 2), c(1, 1), size = 65500)),
         bimix_arithmetic_fault = function(e) e$number)
}

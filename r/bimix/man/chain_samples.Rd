\name{chain_samples}
\alias{chain_samples}
\title{The chain of BimixD runs}
\description{
  Pools the samples as the chain of BimixD runs
  \code{BimixD n f1 f2 t; BimixD n t f3 t y; \ldots} does, each step
  reading its two inputs in the lock step of a run, so that a stop is the
  one the chain meets first: byte for byte \code{bimix-pool --chain}.
}
\usage{
chain_samples(samples, n = NULL, names = NULL)
}
\arguments{
  \item{samples}{two or more samples, as for \code{\link{pool_samples}}.}
  \item{n}{the number of variables (0 to 50); \code{NULL} takes it from the
    first file.}
  \item{names}{the result's variable names.}
}
\value{The last total as a \code{bimix_sample} (\code{steps} runs).  A step
  that stops signals its condition; its \code{sample} is the index of the
  sample that step adds.}
\examples{
s <- lapply(1:4, function(k) bimix_sample(c(10 + k, 5 - k), c(1, 2), size = 10 * k))
chain <- chain_samples(s)
cat(format(chain))
identical(format(chain), format(pool_pair(pool_pair(pool_pair(s[[1]], s[[2]]), s[[3]]), s[[4]])))
}

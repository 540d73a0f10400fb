\name{pool_samples}
\alias{pool_samples}
\alias{pool_groups}
\title{Any number of samples pooled exactly}
\description{
  Pools any number of samples of the same variables as bimix-pool does:
  every number taken as the exact value of its text, the pooling exact, and
  each value of the result rounded once, ties to even, to \code{decimals}
  decimals, so that every written digit is correct whatever the means'
  magnitude and the number of samples, and the result does not depend on
  their order.  \code{pool_groups} pools the groups of a data frame (see
  \code{\link{group_samples}}).
}
\usage{
pool_samples(samples, decimals = 10, n = NULL, check = FALSE, names = NULL,
             statistics = c("joined", "within"))
pool_groups(data, n = "n", mean = "mean", sd = "sd", name = "x",
            decimals = 10, check = FALSE, statistics = c("joined", "within"))
}
\arguments{
  \item{samples}{a character vector of paths, or a list of paths, raw
    vectors (named by their names in the list) and \code{bimix_sample}s,
    added one at a time.}
  \item{decimals}{the decimals of the result, 1 to 26.}
  \item{n}{the number of variables (0 to 500); \code{NULL} takes it from
    the first sample.}
  \item{check}{whether to check every sample for impossible statistics (a
    negative standard deviation, a correlation beyond \eqn{\pm 1}, a
    diagonal other than 1, an asymmetric matrix, one that is not positive
    semidefinite, a size of 1 with spread), as \code{bimix-pool --check}:
    any such finding is an error of class \code{bimix_impossible} whose
    \code{findings} data frame lists them all.  The check knows that
    written numbers are rounded: a correlation matrix is impossible only
    when no matrix within half a unit of the last written place of each
    cell is positive semidefinite; one that is not positive semidefinite
    as written but may be so within its rounding gives a warning of class
    \code{bimix_not_psd_as_written}.}
  \item{names}{the result's variable names (default those of the first
    \code{bimix_sample} given).}
  \item{statistics}{\code{"joined"}: the statistics of the joined sample
    (standard deviations with divisor \eqn{N - 1}); \code{"within"}: the
    pooled within-group statistics of the samples, as \code{bimix-pool
    --within} gives them (the joined mean, the standard deviations
    \eqn{\sqrt{\sum (N_f - 1) s_f^2 / (N - k)}} and the correlations of
    the pooled within-group covariance matrix).}
  \item{data, mean, sd, name}{as for \code{\link{group_samples}}.}
}
\value{A \code{bimix_sample} whose values are its written text read back
  and whose \code{format()} is that text, byte for byte bimix-pool's output
  (\code{samples} says how many samples it pools).  A total size beyond
  65535, which BimixD's 16-bit counts cannot hold, gives a warning of class
  \code{bimix_size_16bit}.}
\examples{
a <- bimix_sample(1e7 + c(0.1, 0.2), c(0.1, 0.1), matrix(c(1, 0.5, 0.5, 1), 2), size = 30)
b <- bimix_sample(1e7 + c(0.3, 0.1), c(0.1, 0.2), matrix(c(1, -0.2, -0.2, 1), 2), size = 50)
total <- pool_samples(list(a, b), decimals = 14)
total$exact_means
groups <- data.frame(n = c(12, 30, 25), mean = c(10.5, 11.25, 9.75), sd = c(2, 2.5, 1.5))
pool_groups(groups, name = "score")
pool_groups(groups, name = "score", statistics = "within")$sds
}

\name{bimix_sample}
\alias{bimix_sample}
\alias{group_samples}
\title{A sample from its statistics}
\description{
  \code{bimix_sample} builds a sample of \eqn{n} variables from its means,
  standard deviations, correlation matrix and size, or from a data frame as
  \code{as.data.frame} makes it.  \code{group_samples} makes a sample of
  one variable of each row of a data frame of groups (a size, a mean and a
  standard deviation a row), as meta-analyses and multi-site studies give
  them.
}
\usage{
bimix_sample(means, sds, corr = NULL, size, names = NULL)
group_samples(data, n = "n", mean = "mean", sd = "sd", name = "x")
}
\arguments{
  \item{means, sds}{the \eqn{n} means and sample standard deviations
    (divisor \eqn{N - 1}); or, for \code{means}, a data frame of the layout
    of \code{\link{as.data.frame.bimix_sample}}.}
  \item{corr}{the \eqn{n \times n}{n x n} correlation matrix, row \eqn{l}
    the \eqn{l}-th line of the file's matrix; \code{NULL} for the identity.}
  \item{size}{the sample size.}
  \item{names}{the variables' names; by default those of \code{means} or of
    \code{corr}'s columns, else \code{V1}, \code{V2}, \ldots}
  \item{data}{a data frame with a row a group.}
  \item{n, mean, sd}{the names of its columns of sizes, means and standard
    deviations.}
  \item{name}{the name of the one variable.}
}
\details{
  A number is taken as the exact binary value of its double; a text as the
  exact value it denotes in the files' number syntax (\code{"0.1"} is one
  tenth exactly, \code{"1E$10"} is \eqn{10^{16}}), so that values known as
  decimals are pooled exactly as written.  Texts and numbers may be mixed
  from one argument to the next.
}
\value{A \code{bimix_sample} (see \code{\link{read_sample}});
  \code{group_samples} gives a list of them, named by the data frame's row
  names.}
\examples{
x <- bimix_sample(c(a = 10.5, b = 3.2), c("2.25", "0.5"), matrix(c(1, 0.3, 0.3, 1), 2), size = 24)
x$exact_sds
groups <- data.frame(n = c(12, 30, 25), mean = c(10.5, 11.25, 9.75), sd = c(2, 2.5, 1.5))
group_samples(groups, name = "score")[[2]]
}

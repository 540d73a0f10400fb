\name{summarize_data}
\alias{summarize_data}
\title{Raw data to sample statistics, exactly}
\description{
  Summarises the observations of a data frame (a row an observation) into
  the statistics of a sample: the means, the standard deviations with
  divisor \eqn{N - 1}, the correlation matrix and the size, each value
  computed exactly and rounded once, ties to even, to \code{decimals}
  decimals, as \code{bimix-summarize} summarises a CSV file.  With
  \code{by}, each group of a column's values is a sample of its own.  A
  numeric column is taken as the exact binary values of its doubles; a
  character column as the exact values its texts denote (the files' number
  syntax), so that decimals written as texts are summarised as written.
}
\usage{
summarize_data(data, by = NULL, columns = NULL, decimals = 10, drop_missing = FALSE)
}
\arguments{
  \item{data}{a data frame or a matrix.}
  \item{by}{\code{NULL}, or the name of the column whose values group the
    rows (a missing value there is an error).}
  \item{columns}{the columns to summarise, in that order; \code{NULL}: every
    numeric column (\code{by} aside).}
  \item{decimals}{the decimals of the result, 1 to 26.}
  \item{drop_missing}{\code{FALSE}: a missing value (\code{NA}, \code{NaN},
    an empty text) is an error of class \code{bimix_bad_value} whose
    \code{element} is its row; \code{TRUE}: rows with a missing value in a
    chosen column are left out and counted (\code{dropped}).}
}
\value{A \code{bimix_sample} (\code{rows}: the rows summarised,
  \code{dropped}: the rows left out), whose \code{format()} is
  \code{bimix-summarize}'s output for the same observations; with \code{by},
  a list of them named by the groups' values.  A value that is not a number
  and an infinity are errors of class \code{bimix_bad_value}.  A variable
  without spread (its correlations are written as 0) gives a warning of
  class \code{bimix_no_spread_summarised}, a sample of one row (its
  standard deviations and correlations written as 0) one of class
  \code{bimix_one_row}.}
\examples{
rows <- data.frame(site = c("a", "a", "b", "b", "b"), height = c(170, 182, 165, 177, 171),
                   weight = c(68, 81, 59, 74, 70))
summarize_data(rows, columns = c("height", "weight"))
by_site <- summarize_data(rows, by = "site")
pool_samples(by_site)$exact_means
}

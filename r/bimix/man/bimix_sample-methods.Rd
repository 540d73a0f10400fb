\name{bimix_sample-methods}
\alias{print.bimix_sample}
\alias{summary.bimix_sample}
\alias{print.summary.bimix_sample}
\alias{as.data.frame.bimix_sample}
\title{Looking at a sample}
\description{
  \code{print} shows a sample's size, where it comes from, its means and
  standard deviations and its correlation matrix.  \code{summary} adds the
  range of each variable's correlations and checks the sample for
  impossible statistics as \code{bimix-pool --check} does.
  \code{as.data.frame} gives a data frame with a row a variable: its name
  (\code{variable}), \code{mean}, \code{sd}, its line of the correlation
  matrix in one column a variable (named by the variables) and the size
  \code{n}; \code{\link{bimix_sample}} makes the same sample of it again.
}
\usage{
\method{print}{bimix_sample}(x, digits = getOption("digits"), ...)
\method{summary}{bimix_sample}(object, ...)
\method{as.data.frame}{bimix_sample}(x, row.names = NULL, optional = FALSE, exact = FALSE, ...)
}
\arguments{
  \item{x, object}{a \code{bimix_sample}.}
  \item{digits}{the significant digits shown.}
  \item{row.names}{the data frame's row names.}
  \item{optional}{not used.}
  \item{exact}{\code{FALSE}: the values as doubles; \code{TRUE}: as their
    exact decimal texts, from which \code{bimix_sample} makes the very same
    values again.}
  \item{\dots}{passed on to \code{print}; else not used.}
}
\value{\code{summary} gives an object with the table, the check's
  \code{findings} (a data frame) and the \code{problem} that stops the
  sample from being pooled exactly, if any.}
\examples{
x <- bimix_sample(c(a = 1, b = 2), c(1, -1), matrix(c(1, 0.2, 0.2, 1), 2), size = 30)
x
summary(x)
frame <- as.data.frame(x, exact = TRUE)
frame
identical(format(bimix_sample(frame)), format(x))
}

\name{bimix-package}
\alias{bimix-package}
\alias{bimix}
\docType{package}
\title{Pool the summary statistics of independent samples exactly}
\description{
  A sample statistics file holds, for \eqn{n} variables measured on one
  sample, the \eqn{n} means, the \eqn{n} sample standard deviations
  (divisor \eqn{N - 1}), the \eqn{n \times n}{n x n} correlation matrix
  line by line and the sample size.  This package reads such files (or
  builds samples from their statistics), pools them and writes the result
  in the same layout, with the rules and the bits of the bimix programs:
  \itemize{
    \item \code{\link{read_sample}}, \code{\link{bimix_sample}},
      \code{\link{group_samples}}: samples, as objects of class
      \code{bimix_sample} that hold every value as a double and as its
      exact decimal text;
    \item \code{\link{pool_pair}}: two samples pooled as one run of the
      program BimixD pools them, to the last bit;
    \item \code{\link{pool_samples}}, \code{\link{pool_groups}}: any number
      of samples pooled exactly, as bimix-pool pools them (every written
      digit correct);
    \item \code{\link{chain_samples}}: the chain of BimixD runs;
    \item \code{\link{format.bimix_sample}}, \code{\link{write_sample}}:
      the layout's text and its file, by the programs' output rules.
  }
  Every failure of the library is a condition of class
  \code{\link{bimix_error}}.  The package is the C library libbimix of the
  same project behind R's functions: what it reads, computes and says is
  what the programs read, compute and say.

  A worked example that pools a folder of files into a data frame is
  \file{pool_folder.R} in the package's \file{examples} folder:
  \code{system.file("examples", "pool_folder.R", package = "bimix")}.
}
\examples{
a <- bimix_sample(c(height = 169.38, weight = 68.61), c(7.57, 10.41),
                  matrix(c(1, 0.677, 0.677, 1), 2), size = 40)
b <- bimix_sample(c(176.64, 79.56), c(7.59, 9.93),
                  matrix(c(1, 0.794, 0.794, 1), 2), size = 35)
pool_samples(list(a, b))
}

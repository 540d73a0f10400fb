\name{variable_names}
\alias{variable_names}
\alias{variable_names<-}
\title{The names of a sample's variables}
\description{The names of the variables of a \code{bimix_sample}, which name
  its means, standard deviations and the rows and columns of its
  correlation matrix; they may be set.  A file has no names: they are the
  sample's in R only.}
\usage{
variable_names(x)
variable_names(x) <- value
}
\arguments{
  \item{x}{a \code{bimix_sample}.}
  \item{value}{one name a variable.}
}
\value{The names; the sample with the new names.}
\examples{
x <- bimix_sample(c(170, 70), c(7, 10), size = 40)
variable_names(x)
variable_names(x) <- c("height", "weight")
x$means
}

\name{bimix_version}
\alias{bimix_version}
\alias{element_meaning}
\alias{byte_place}
\title{The core's texts}
\description{
  \code{bimix_version} gives the version of the library in the package;
  \code{element_meaning} what an element of a file of \code{n} variables
  is; \code{byte_place} the line and column of a byte (CR LF, a lone CR
  and a lone LF each end a line; columns and offsets count bytes from 1).
}
\usage{
bimix_version()
element_meaning(n, element)
byte_place(bytes, offset)
}
\arguments{
  \item{n}{the number of variables.}
  \item{element}{1-based elements.}
  \item{bytes}{a raw vector, or one string.}
  \item{offset}{1-based byte offsets.}
}
\value{A text; texts; a matrix with the columns \code{line} and
  \code{column}.}
\examples{
bimix_version()
element_meaning(3, c(1, 4, 8, 16))
byte_place(" 1.5 2\r\n 0.5 x\r\n", 14)
}

# The core's own texts: its version, the meaning of an element, the place
# of a byte.

bimix_version <- function() .Call(bimix_r_version)

element_meaning <- function(n, element) {
  .Call(bimix_r_element_meaning, as.integer(n), as.double(element))
}

byte_place <- function(bytes, offset) {
  if (is.character(bytes)) bytes <- charToRaw(bytes)
  places <- .Call(bimix_r_locate, bytes, as.double(offset))
  colnames(places) <- c("line", "column")
  places
}

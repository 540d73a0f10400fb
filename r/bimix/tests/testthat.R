library(testthat)
library(bimix)

test_check("bimix")

library(testthat)
library(kelvorantis)
test_check("kelvorantis")

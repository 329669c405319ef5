# The R-level tests, as R CMD check runs them; testthat is suggested only.
if (requireNamespace("testthat", quietly = TRUE)) {
  library(testthat)
  library(kelvorantis)
  test_check("kelvorantis")
} else {
  message("testthat is not installed: the R-level tests are skipped")
}

test_that("the package loads, attaches coda and exports nothing to R", {
  suppressPackageStartupMessages(library(kelvorantis))
  expect_true("package:coda" %in% search())
  expect_length(getNamespaceExports("kelvorantis"), 0)
  dll <- getLoadedDLLs()[["kelvorantis"]]
  expect_false(is.null(dll))
  expect_false(unclass(dll)[["dynamicLookup"]])
})

# Runs the R-level tests against the installed package and prints one
# closing line "N passed, N failed"; exits non-zero on any failure.
suppressPackageStartupMessages(library(testthat))
res <- as.data.frame(test_dir("tests/testthat", reporter = "summary",
                              stop_on_failure = FALSE))
failed <- sum(res$failed) + sum(res$error)
passed <- sum(res$nb) - sum(res$failed) - sum(res$skipped)
cat(sprintf("testthat: %d passed, %d failed, %d skipped\n",
            passed, failed, sum(res$skipped)))
quit(status = if (failed > 0) 1 else 0)

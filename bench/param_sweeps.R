# Time per sweep of the parametric regression samplers for n = 500 and 5000
# with k = 5 and k = 40. The Gaussian sampler forms X'X once and the probit
# the factor of its fixed precision once; beside each, the same chain from
# the same seed forming them in every sweep, with the largest relative
# difference of the draws (rounding only) and the time ratio.
source("bench/lib/linked.R")
source_linked("bench/param_sweeps.cpp")

set.seed(1)
cases <- expand.grid(k = c(5, 40), n = c(500, 5000))
res <- t(mapply(function(n, k) sweeptimes(n, k, c(2000, 400)[match(n, c(500, 5000))]),
                cases$n, cases$k))
cat("seconds per sweep\n")
print(signif(res[, setdiff(colnames(res), c("gauss_diff", "probit_diff"))], 3))
cat("largest relative difference of the draws, cached against formed each sweep\n")
print(signif(res[, c("n", "k", "gauss_diff", "probit_diff")], 3))
cat("time ratio cached / formed each sweep: gaussian",
    paste(signif(res[, "gauss"] / res[, "gauss_XXeach"], 3), collapse = " "),
    "; probit", paste(signif(res[, "probit"] / res[, "probit_factoreach"], 3), collapse = " "), "\n")

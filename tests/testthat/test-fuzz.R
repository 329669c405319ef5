# Bad input never kills R: a few hundred calls with wrong types, lengths,
# shapes and values, run in a child process that must finish normally with
# every call either returning a result or raising an R error.

# R code for the child: N calls of `runner` on the fixture made by `fix`, one
# valid argument list per model string of `models`, each call with one to
# three of its npos arguments replaced (the model string at modelpos, scalars
# from position scalarfrom on, shapes or mutations below it); it closes with
# the line "@@fuzz N ok err".
fuzz_code <- function(fix, runner, models, npos, modelpos, scalarfrom, N) {
  c(
    sprintf("a <- %s", fix),
    "a$n0 <- 2L; a$m <- 25L",
    "n <- 30",
    "scalars <- list(NULL, NA, NaN, Inf, -Inf, 0, -1, 2.5, 1e300, -1e-300, numeric(0), 'a',",
    "                list(), list(1), 1i, as.raw(7), TRUE, c(NA, 1), sum, globalenv())",
    "shapes <- list(NULL, NA, numeric(0), 'a', list(), 1i, TRUE, 1:3, rnorm(n), rnorm(3 * n),",
    "               matrix(numeric(0), 0, 0), matrix(numeric(0), 0, 3), matrix(NA_real_, n, 3),",
    "               matrix(Inf, n, 2), matrix(1, n, 1), matrix(1, 5, 5), matrix(rnorm(2 * n), n),",
    "               matrix(c(1e6, 1e6, 1e6)), matrix(.Machine$integer.max, 3), matrix(-5L, 3),",
    "               matrix(c(NA, 5L, 7L)), data.frame(x = 1), factor('a'), quote(x), sum)",
    "models <- list('gaussian', 't', 'dpm', '', NA_character_, character(0), 1, NULL, c('t', 't'))",
    "mutate <- function(v) {",
    "  switch(sample(6, 1),",
    "    { v[sample(length(v), 1)] <- NA; v },",
    "    { v[sample(length(v), 1)] <- sample(c(Inf, -Inf, NaN, 0, -1, 1e10), 1); v },",
    "    if (is.matrix(v)) v[-1, , drop = FALSE] else v[-1],",
    "    if (is.matrix(v)) t(v) else c(v, v),",
    "    v * sample(c(0, -1, 1e-300, 1e300), 1),",
    "    if (is.matrix(v)) v[, rep(1, ncol(v)), drop = FALSE] else rep(v[1], length(v)))",
    "}",
    sprintf("valid <- lapply(%s, function(md) modifyList(a, list(model = md)))",
            deparse(models)),
    "set.seed(20140101)",
    sprintf("ok <- 0; err <- 0; N <- %d", N),
    "for (i in seq_len(N)) {",
    "  b <- valid[[sample(length(valid), 1)]]",
    sprintf("  for (pos in sample(%d, sample(3, 1))) {", npos),
    "    b[pos] <- list(",
    sprintf("      if (pos == %d) models[[sample(length(models), 1)]]", modelpos),
    sprintf("      else if (pos >= %d) scalars[[sample(length(scalars), 1)]]", scalarfrom),
    "      else if (runif(1) < 0.5) shapes[[sample(length(shapes), 1)]]",
    "      else mutate(b[[pos]]))",
    "  }",
    "  r <- withCallingHandlers(",
    sprintf("    tryCatch({ do.call(%s, list(b)); 'ok' }, error = function(e) 'err'),", runner),
    "    warning = function(w) invokeRestart('muffleWarning'))",
    "  if (r == 'ok') ok <- ok + 1 else err <- err + 1",
    "}",
    "cat('@@fuzz', N, ok, err, '\\n')")
}

expect_fuzz_survived <- function(code) {
  r <- rchild(code, timeout = 600)
  expect_identical(r$status, 0L)
  done <- grep("^@@fuzz", r$out, value = TRUE)
  expect_length(done, 1)
  counts <- as.integer(strsplit(trimws(done), " ")[[1]][-1])
  expect_identical(counts[1], counts[2] + counts[3])
  expect_gt(counts[2], 0)
  expect_gt(counts[3], 0)
}

test_that("fuzzed arguments end in a result or an R error, never a crash or a hang", {
  expect_fuzz_survived(fuzz_code("fixture(n = 30)", "est0", c("gaussian", "t", "dpm"),
                                 npos = 17, modelpos = 11, scalarfrom = 9, N = 300))
})

test_that("the binary routine survives the same fuzz", {
  # a response with other values than 0 and 1 among the mutations as well
  expect_fuzz_survived(fuzz_code("bfixture(n = 30)", "probest0", c("gaussian", "t"),
                                 npos = 12, modelpos = 9, scalarfrom = 10, N = 250))
})

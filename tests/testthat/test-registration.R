a <- fixture()

test_that("R reaches the library only through the registration table", {
  reg <- getDLLRegisteredRoutines("kelvorantis")
  expect_equal(names(reg$.Call)[1], "_kelvorantis_kelvorantisest0")
  expect_equal(reg$.Call[[1]]$numParameters, 17L)
  expect_length(reg$.C, 0)
  expect_length(reg$.Fortran, 0)
  expect_length(reg$.External, 0)
  expect_error(.Call("_kelvorantis_kelvorantisest0", 1, PACKAGE = "kelvorantis"),
               "Incorrect number of arguments \\(1\\), expecting 17")
  expect_error(do.call(".Call", c(list("_kelvorantis_kelvorantisest0"), unname(a), 1,
                                  PACKAGE = "kelvorantis")), "expecting 17")
  for (sym in c("R_init_kelvorantis", "kelvorantisest0", "rtoint_"))
    expect_error(.Call(sym, 1, PACKAGE = "kelvorantis"), "not available")
})

test_that("arguments 13 to 15 are converted to doubles, 15 first", {
  dp <- modifyList(a, list(model = "dpm"))
  set.seed(4); ref <- est0(dp, kappa = 1, alphamean = 1, alphasd = 2)
  set.seed(4); coerced <- est0(dp, kappa = TRUE, alphamean = 1L, alphasd = c(x = 2L))
  expect_identical(coerced, ref)

  cases <- list(
    list(args = list(alphamean = c(1, 2)), msg = "Expecting a single value: [extent=2]."),
    list(args = list(alphamean = numeric(0)), msg = "Expecting a single value: [extent=0]."),
    list(args = list(kappa = 1:3, alphamean = 1:2, alphasd = "a"),
         msg = "Not compatible with requested type: [type=character; target=double]."),
    list(args = list(kappa = 1:3, alphamean = 1:2, alphasd = numeric(0)),
         msg = "Expecting a single value: [extent=0]."),
    list(args = list(kappa = list(1)),
         msg = "Not compatible with requested type: [type=list; target=double]."))
  for (cs in cases) {
    e <- do.call(est0error, c(list(a), cs$args))
    expect_s3_class(e, "C++Error")
    expect_identical(conditionMessage(e), cs$msg)
  }
})

test_that("exceptions become R errors raised by base's stop, whatever stop is in scope", {
  assign("stop", function(...) "masked", envir = globalenv())
  on.exit(rm("stop", envir = globalenv()))
  cases <- list(
    list(list(alphasd = "a"), "Rcpp::not_compatible",
         "Not compatible with requested type: [type=character; target=double]."),
    list(list(V0 = 1), "Rcpp::not_a_matrix", "Not a matrix."),
    list(list(nknots = matrix(1:6, 3)), "std::logic_error",
         "Mat::init(): requested size is not compatible with column vector layout"),
    list(list(m = 3), "std::invalid_argument",
         "m (argument 17) must exceed 20, the lag window of the numerical standard error, not 3"))
  for (cs in cases) {
    e <- do.call(est0error, c(list(a), cs[[1]]))
    expect_s3_class(e, c(cs[[2]], "C++Error", "error", "condition"), exact = TRUE)
    expect_identical(conditionMessage(e), cs[[3]])
  }
})

test_that("a failing call leaves the random-number scope closed", {
  set.seed(9); ref <- est0(a)
  after <- .Random.seed
  failures <- list(list(alphasd = "a"), list(lamstmean = 1), list(nknots = 1:3),
                   list(W = a$W[-1, ]))
  for (f in failures) {
    set.seed(1)
    expect_error(do.call(est0, c(list(a), f)))
    set.seed(9)
    expect_identical(est0(a), ref)
    expect_identical(.Random.seed, after)
  }
})

test_that("repeated failing calls leak no memory", {
  # failures in the routine's own conversions, in the drivers' checks and in
  # the basis, 20 of each per routine
  code <- c("a <- fixture(n = 30); b <- bfixture(n = 30)",
            "for (i in 1:20) {",
            "  est0error(a, m = 5); probest0error(b, m = 5)",
            "  est0error(a, alphasd = 'a'); probest0error(b, W = a$W[-1, ])",
            "  est0error(a, W = a$W[-1, ]); probest0error(b, model = 't', nu = 0)",
            "}",
            "cat('@@done\\n')")
  if (grepl("detect_leaks=1", Sys.getenv("ASAN_OPTIONS"))) {
    # under the sanitizers the child's LeakSanitizer checks at exit
    r <- rchild(c(code, "cat('@@asan', any(grepl('libasan', readLines('/proc/self/maps'))), '\\n')"))
    expect_identical(r$status, 0L)
    expect_true("@@asan TRUE " %in% r$out)
    expect_false(any(grepl("LeakSanitizer", r$err)))
    expect_true("@@done" %in% r$out)
  } else {
    skip_if(!nzchar(Sys.which("valgrind")), "valgrind is not installed")
    f <- tempfile(fileext = ".R")
    writeLines(c(sprintf("source(%s)", deparse(normalizePath(helper_file()))), code), f)
    out <- tempfile()
    system2(file.path(R.home("bin"), "R"),
            c("-d", "valgrind", "--debugger-args=--leak-check=full", "--vanilla", "--slave",
              "-f", shQuote(f)), stdout = out, stderr = out, timeout = 300,
            env = paste0("R_LIBS=", shQuote(paste(.libPaths(), collapse = ":"))))
    lines <- readLines(out)
    expect_true("@@done" %in% lines)
    expect_true(any(grepl("LEAK SUMMARY", lines)))
    # each loss record is a header line and its stack; none may lie in the library
    starts <- grep("bytes in [0-9,]+ blocks are (definitely|indirectly) lost", lines)
    ours <- vapply(starts, function(s) {
      stack <- lines[(s + 1):min(length(lines), s + 40)]
      stack <- stack[seq_len(match(TRUE, !grepl("(at|by) 0x", stack), nomatch = 41) - 1)]
      any(grepl("kelvorantis", stack))
    }, TRUE)
    expect_false(any(ours), info = paste(lines[starts[ours]], collapse = "\n"))
  }
})

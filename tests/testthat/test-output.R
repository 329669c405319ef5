# What the routine prints, read from the standard output of a child process.

test_that("the banners name the model, and only an exact match selects gaussian or t", {
  res <- printed(list(list(), list(model = "t"), list(model = "Gaussian"), list(model = "T"),
                      list(model = "")))
  banners <- c(" fitting Gaussian model ...", " fitting student-tmodel ...",
               rep(" fitting DPM tmodel ...", 3))
  for (i in seq_along(res)) {
    lines <- res[[i]]$lines
    # the banner, the sampler's own progress text, then the driver's two lines
    expect_identical(lines[1], banners[i])
    expect_identical(tail(lines, 2),
                     c(" processing sampled output...", " calculating function estimates..."))
    expect_false(any(grepl("^ fitting|^ processing|^ calculating", lines[2:(length(lines) - 2)])))
    expect_identical(res[[i]]$error, "")
  }
})

test_that("conversion errors come before anything is printed, nu's included", {
  res <- printed(list(list(nknots = c(8L, 6L, 3L)), list(alphamean = c(1, 2)),
                      list(n0 = -1), list(lamstsd = 1:2), list(model = "t", nu = NULL),
                      list(model = "t", nu = numeric(0)), list(model = "t", nu = "five")))
  expect_identical(res[[1]]$error, "Not a matrix.")
  expect_identical(res[[2]]$error, "Expecting a single value: [extent=2].")
  expect_match(res[[3]]$error, "n0 (argument 16)", fixed = TRUE)
  expect_match(res[[4]]$error, "lamstsd (argument 7)", fixed = TRUE)
  for (i in 1:7) expect_length(res[[i]]$lines, 0)
  expect_identical(res[[5]]$error,
                   "Not compatible with requested type: [type=NULL; target=double].")
  expect_identical(res[[6]]$error, "Expecting a single value: [extent=0].")
  expect_identical(res[[7]]$error,
                   "Not compatible with requested type: [type=character; target=double].")
})

test_that("a user interrupt during the call is handed back to R, and the next call replays", {
  code <- c(
    "a <- fixture()",
    "cat('@@pid', Sys.getpid(), '\\n')",
    "got <- tryCatch({ est0(a, n0 = 0L, m = 50000L); 'finished' },",
    "                interrupt = function(e) 'interrupted', error = function(e) 'error')",
    "cat('@@', got, '\\n', sep = '')",
    "set.seed(5); x <- est0(a); set.seed(5); y <- est0(a)",
    "cat('@@replay ', identical(x, y), '\\n', sep = '')")
  out <- tempfile()
  rscript(code, out, wait = FALSE)
  lines <- function() if (file.exists(out)) readLines(out, warn = FALSE) else character(0)
  # Waits for a line matching pattern for as long as the child runs, however
  # slow the machine; the wall-clock bound only guards against a hung child.
  alive <- function(pid) length(pid) != 1 || isTRUE(tools::pskill(pid, 0L))
  await <- function(pattern, pid = integer(0)) {
    deadline <- Sys.time() + 900
    while (!any(grepl(pattern, lines())) && alive(pid) && Sys.time() < deadline) Sys.sleep(0.05)
  }
  await("^@@pid")
  pid <- as.integer(sub("^@@pid ", "", grep("^@@pid", lines(), value = TRUE)))
  expect_length(pid, 1)
  # the banner comes right before the sampler's 50000 sweeps, which do not
  # look at interrupts: the signal is pending when the summaries reach R
  await("^ fitting Gaussian model \\.\\.\\.$", pid)
  tools::pskill(pid, tools::SIGINT)
  await("^@@replay", pid)
  got <- lines()
  expect_true("@@interrupted" %in% got)
  # the interrupt ends the call at the summaries' first R evaluation
  first <- got[seq_len(match("@@interrupted", got, nomatch = 0))]
  expect_false(" calculating function estimates..." %in% first)
  expect_true("@@replay TRUE" %in% got)
})

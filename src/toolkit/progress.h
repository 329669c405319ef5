// The progress writer: every line that the samplers, the diagnostics of the
// distributions and the drivers print goes through these, to the process's
// standard output, each item followed by a newline and flushed.
#pragma once

#include <RcppArmadillo.h>
#include <string>

namespace kv {

void printitem(const char* s);
void printitem(const std::string& s);
void printitem(double x);
// A vector as one row, in Armadillo's text form.
void printitem(const arma::vec& v);
// The closing line of sixteen stars.
void printstars();

}  // namespace kv

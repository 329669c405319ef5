/*
 * Prints single items to standard output through overloads of one function.
 */
#include "toolkit/progress.h"

#include <iostream>

namespace kv {

void printitem(const char* s) { std::cout << s << std::endl; }
void printitem(const std::string& s) { std::cout << s << std::endl; }
void printitem(double x) { std::cout << x << std::endl; }
// The printed row already ends in a newline, so endl adds a blank line after it.
void printitem(const arma::vec& v) { std::cout << v.t() << std::endl; }
void printstars() { printitem("****************"); }

}  // namespace kv

/*
 * Turns a false condition into a line on stderr with the file, line and expression text, then
 * aborts; the comparison forms share one macro and print both values as well.
 */
#pragma once
// Programmer-error checks: print where and what, then stop. Never used for
// input from outside (network, files, players); those get error values.

#include <cstdlib>
#include <iostream>

// The do/while (0) wrapper makes the macro one statement, so it fits an unbraced if with an else.
#define TRUCO_CHECK(cond)                                                          \
  do {                                                                             \
    if (!(cond)) {                                                                 \
      std::cerr << __FILE__ << ":" << __LINE__ << ": check failed: " #cond "\n";  \
      std::abort();                                                                \
    }                                                                              \
  } while (0)

// Binding the operands to references evaluates each of them once, although a failure prints them
// again. Both must be streamable to std::cerr. TRUCO_CHECK_EQ(2, 3) ends its line with "2 == 3 (2
// vs 3)".
#define TRUCO_CHECK_OP(a, op, b)                                                   \
  do {                                                                             \
    const auto& check_a_ = (a);                                                    \
    const auto& check_b_ = (b);                                                    \
    if (!(check_a_ op check_b_)) {                                                 \
      std::cerr << __FILE__ << ":" << __LINE__ << ": check failed: " #a " " #op   \
                   " " #b " (" << check_a_ << " vs " << check_b_ << ")\n";        \
      std::abort();                                                                \
    }                                                                              \
  } while (0)

#define TRUCO_CHECK_EQ(a, b) TRUCO_CHECK_OP(a, ==, b)
#define TRUCO_CHECK_NE(a, b) TRUCO_CHECK_OP(a, !=, b)
#define TRUCO_CHECK_LT(a, b) TRUCO_CHECK_OP(a, <, b)
#define TRUCO_CHECK_LE(a, b) TRUCO_CHECK_OP(a, <=, b)

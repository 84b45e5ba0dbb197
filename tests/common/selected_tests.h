// Runs the tests that gtest selected. A run in which no test was selected
// fails: a filter that matches nothing must not pass as green.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>

inline int RunSelectedTests() {
  const int result = RUN_ALL_TESTS();
  if (::testing::UnitTest::GetInstance()->test_to_run_count() == 0) {
    std::fprintf(stderr, "no test was selected: the filter matches nothing\n");
    return 1;
  }
  return result;
}

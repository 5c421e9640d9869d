#pragma once
// The corpora of real articles that lie beside the checkout (../shared, or PENNARO_SHARED_DIR at
// configure time). A checkout on its own has none: the tests that read them skip, saying so.
#include <gtest/gtest.h>

#include <filesystem>

// Ends the test as skipped when the corpora are not there.
#define PENNARO_SKIP_WITHOUT_CORPUS()                                                          \
  do {                                                                                         \
    if (!std::filesystem::is_directory(PENNARO_CORPUS_DIR))                                    \
      GTEST_SKIP() << "no shared corpus at " PENNARO_CORPUS_DIR " (../shared is not beside " \
                      "this checkout): skipped";                                               \
  } while (false)

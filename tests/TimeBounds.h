// Time figures of the machine a test runs on (wall or processor time) are no result of the code
// under test: a check bounds them only with ORV_TIME_BOUNDS=1, which the timing entries (Nightly
// configuration, label timing) set and ./orv.sh test leaves out. The suite's own checks decide
// from what the code did; a hang is ended by the test's time limit.
#pragma once

#include <cstdlib>
#include <cstring>

namespace orv_test {

inline bool TimeBounded() {
  const char* p = std::getenv("ORV_TIME_BOUNDS");
  return p && std::strcmp(p, "1") == 0;
}

}  // namespace orv_test

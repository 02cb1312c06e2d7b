// The log stand-in keeps the lines it is given. Forgetting them at the end of every input keeps
// each input's allocations balanced, so that libFuzzer runs its leak check only when something
// really stays allocated (and a long run does not hold 100000 old lines).
#ifndef NEROVA_FUZZ_UTILITIES_FORGET_LOG_H
#define NEROVA_FUZZ_UTILITIES_FORGET_LOG_H

#include "dlog_testing.h"

namespace nerova_fuzz {

class ForgetLogAtEnd {
 public:
  ForgetLogAtEnd() = default;
  ~ForgetLogAtEnd() { dlog_testing::Clear(); }
  ForgetLogAtEnd(const ForgetLogAtEnd&) = delete;
  ForgetLogAtEnd& operator=(const ForgetLogAtEnd&) = delete;
};

}  // namespace nerova_fuzz

#endif  // NEROVA_FUZZ_UTILITIES_FORGET_LOG_H

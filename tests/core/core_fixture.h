#pragma once
// The shell's tests run on the shared game fixture as it is.

#include "support/game_test.h"

namespace coretest {

class CoreTest : public testsupport::GameTest {
  protected:
    CoreTest() { Restart(); }
};

}  // namespace coretest

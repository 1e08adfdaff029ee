// The core facilities behind the call dispatch, with no handler of the application's own.
#pragma once

#include "platform/call_dispatch.h"
#include "platform/core_facilities.h"
#include "tests/support/dispatch_test_fixture.h"

namespace vemra::platform {

// The application's own handler, left out: every call here is the platform's.
inline bool answers_nothing(InvokeCall&) { return false; }

class CoreFacilities : public test_support::DispatchTest {
 protected:
  CoreFacilities() : DispatchTest(answers_nothing) {}
};

}  // namespace vemra::platform

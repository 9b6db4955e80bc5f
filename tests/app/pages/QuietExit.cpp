#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "tests/support/ServiceDouble.h"

namespace {

// The application's background threads (transfers, analytics hits, pictures the double still serves) may
// outlive the last test; the process then leaves without destroying the statics they use. Registered after
// the last test, the handler runs before every static destructor. The double goes first: its folder would stay.
class QuietExit : public ::testing::Environment {
public:
    void TearDown() override {
        std::atexit([] {
            TestSupport::EndDouble();
            std::fflush(nullptr);
            std::_Exit(::testing::UnitTest::GetInstance()->Passed() ? EXIT_SUCCESS : EXIT_FAILURE);
        });
    }
};

const auto* const quietExit = ::testing::AddGlobalTestEnvironment(new QuietExit);

}  // namespace

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

namespace {

// The application's background threads (transfers, analytics hits, pictures the double still serves) may
// outlive the last test; the process then leaves without destroying the statics they use. Registered after
// the last test, the handler runs before every static destructor.
class QuietExit : public ::testing::Environment {
public:
    void TearDown() override {
        std::atexit([] {
            std::fflush(nullptr);
            std::_Exit(::testing::UnitTest::GetInstance()->Passed() ? EXIT_SUCCESS : EXIT_FAILURE);
        });
    }
};

const auto* const quietExit = ::testing::AddGlobalTestEnvironment(new QuietExit);

}  // namespace

/*
 * Checks that a cancelled task can be caught as a cancelled operation, and a cancelled operation
 * as a plain Exception.
 */
#include "platform/core/Exceptions.h"

#include <gtest/gtest.h>

using namespace Platform;

TEST(Exceptions, CancelledTaskIsAnOperationCancellation) {
    try {
        throw TaskCanceledException();
    } catch (const OperationCanceledException& e) {
        EXPECT_STREQ(e.what(), "A task was canceled.");
    }
    EXPECT_THROW(throw OperationCanceledException(), Exception);
}

/*
 * Checks the defaults of a response record and its success test, which judges the code by its
 * leading digit and not by a range.
 */
#include "utility/network/CommonRespMsg.h"

#include <gtest/gtest.h>

using Halvo::API::CommonRespMsg;

namespace {

TEST(CommonRespMsgTest, AFreshRecordHoldsNoResponse) {
    // The default code of -1 starts with a minus sign, so an untouched record counts as failed
    // without a special case.
    const CommonRespMsg record;
    EXPECT_EQ(record.ResponseCode(), -1);
    EXPECT_EQ(record.RequestErrorMsg(), "");
    EXPECT_EQ(record.JsonSrc(), "");
    EXPECT_FALSE(record.IsRequestSuccessful());
}

struct SuccessCase {
    int code;
    bool successful;
};

class IsRequestSuccessfulTest : public ::testing::TestWithParam<SuccessCase> {};

TEST_P(IsRequestSuccessfulTest, LooksAtTheFirstCharacterOfTheDecimalText) {
    CommonRespMsg record;
    record.ResponseCode(GetParam().code);
    EXPECT_EQ(record.IsRequestSuccessful(), GetParam().successful);
}

// Any code whose text begins with 2 passes, whatever its length: 2, 20 and 2000 do, and so does
// the largest int, 2147483647. Replacing the test by a range of 200 to 299 would break these rows.
INSTANTIATE_TEST_SUITE_P(Table, IsRequestSuccessfulTest,
                         ::testing::Values(SuccessCase{-1, false}, SuccessCase{0, false}, SuccessCase{199, false},
                                           SuccessCase{200, true}, SuccessCase{201, true}, SuccessCase{299, true},
                                           SuccessCase{300, false}, SuccessCase{400, false}, SuccessCase{404, false},
                                           SuccessCase{-200, false},  // the minus sign comes first
                                           SuccessCase{2, true}, SuccessCase{20, true}, SuccessCase{2000, true},
                                           SuccessCase{2147483647, true}));

}  // namespace

#include <gtest/gtest.h>

#include "platform/core/Exceptions.h"
#include "platform/json/JsonValue.h"

using namespace Platform::Json;

TEST(JsonValueTest, ObjectKeepsInsertionOrderAndReplacesInPlace) {
    JsonObject o;
    o.Insert("b", JsonValue::CreateIntegerValue(1));
    o.Insert("a", JsonValue::CreateStringValue("x"));
    EXPECT_TRUE(o.Insert("b", JsonValue::CreateBooleanValue(true)));
    EXPECT_EQ(o.Stringify(), R"({"b":true,"a":"x"})");
}

/*
 * Pins down how JSON values, objects and arrays are built, read and written back as text. Each
 * test builds its own values, mostly through the JsonValue factories, and checks them by typed
 * getters, by the exact text of Stringify or by the exception thrown. An object or array put into
 * another value stays one shared node, so a later change through either handle shows in both.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/core/Exceptions.h"
#include "platform/json/JsonValue.h"

using namespace Platform::Json;

TEST(JsonValueTest, ObjectKeepsInsertionOrderAndReplacesInPlace) {
    JsonObject o;
    // Insert tells whether it replaced a member: false here for a new name, true below when "b" is
    // already there.
    EXPECT_FALSE(o.Insert("b", JsonValue::CreateIntegerValue(1)));
    o.SetNamedValue("a", JsonValue::CreateStringValue("x"));
    EXPECT_TRUE(o.Insert("b", JsonValue::CreateBooleanValue(true)));
    EXPECT_EQ(o.Size(), 2u);
    EXPECT_EQ(o.Stringify(), R"({"b":true,"a":"x"})");
}

TEST(JsonValueTest, LargeObjectsFindEveryMember) {
    JsonObject o;
    for (int i = 0; i < 40; ++i) o.Insert("k" + std::to_string(i), JsonValue::CreateIntegerValue(i));
    o.Insert("k3", JsonValue::CreateStringValue("again"));
    EXPECT_EQ(o.Size(), 40u);
    EXPECT_EQ(o.GetNamedString("k3"), "again");
    EXPECT_EQ(o.GetNamedNumber("k39"), 39.0);
    EXPECT_FALSE(o.HasKey("k40"));
    EXPECT_EQ(o.begin()[3].first, "k3");  // replaced in its place
}

TEST(JsonValueTest, ObjectsAndArraysShareTheirNode) {
    JsonObject inner;
    JsonObject outer;
    outer.Insert("inner", inner);
    inner.Insert("late", JsonValue::CreateNullValue());
    outer.GetNamedObject("inner").Insert("later", JsonValue::CreateIntegerValue(2));
    EXPECT_EQ(outer.Stringify(), R"({"inner":{"late":null,"later":2}})");

    JsonArray array;
    // This copy is taken while the array is empty, so it can count one element only by seeing the
    // later Append.
    const JsonValue held = array;
    array.Append(JsonValue::CreateStringValue("x"));
    EXPECT_EQ(held.GetArray().Size(), 1u);
}

TEST(JsonValueTest, WrongKindsAndMissingMembersThrow) {
    JsonObject o;
    o.Insert("n", JsonValue::CreateIntegerValue(5));
    EXPECT_THROW(o.GetNamedString("n"), Platform::InvalidOperationException);
    EXPECT_THROW(o.GetNamedBoolean("n"), Platform::InvalidOperationException);
    EXPECT_THROW(o.GetNamedObject("n"), Platform::InvalidOperationException);
    EXPECT_THROW(o.GetNamedArray("n"), Platform::InvalidOperationException);
    EXPECT_THROW(o.Lookup("missing"), Platform::ArgumentException);
    EXPECT_THROW(JsonValue().GetNumber(), Platform::InvalidOperationException);
    EXPECT_THROW(JsonArray().GetAt(0), Platform::ArgumentOutOfRangeException);
}

TEST(JsonValueTest, NumbersFromDoublesIntegersAndLiterals) {
    EXPECT_EQ(JsonValue::CreateNumberValue(0.1).Stringify(), "0.1");
    EXPECT_EQ(JsonValue::CreateNumberValue(-2.5e-300).GetNumber(), -2.5e-300);
    // The magnitude is 2^53 + 1, which a double can't hold, so the last digit would change if the
    // integer passed through one.
    EXPECT_EQ(JsonValue::CreateIntegerValue(-9007199254740993).Stringify(), "-9007199254740993");
    EXPECT_EQ(JsonValue::CreateNumberFromLiteral("1.50").Stringify(), "1.50");
    EXPECT_THROW(JsonValue::CreateNumberFromLiteral("01"), Platform::FormatException);
    EXPECT_THROW(JsonValue::CreateNumberFromLiteral("1 "), Platform::FormatException);
    EXPECT_THROW(JsonValue::CreateNumberValue(NAN), Platform::ArgumentOutOfRangeException);
    EXPECT_THROW(JsonValue::CreateNumberValue(INFINITY), Platform::ArgumentOutOfRangeException);
}

TEST(JsonValueTest, StringifyEscapesWhatJsonRequires) {
    // The length 14 counts 13 bytes of text, é being two of them in UTF-8, plus the literal's
    // closing NUL, which thereby becomes part of the value.
    const auto value = JsonValue::CreateStringValue(std::string("q\"b\\s/\x01\x1F\x7F é\n", 14));
    EXPECT_EQ(value.Stringify(), "\"q\\\"b\\\\s/\\u0001\\u001f\x7F é\\n\\u0000\"");  // the NUL too
    EXPECT_EQ(JsonValue::Parse(value.Stringify()).GetString(), value.GetString());
}

/*
 * Checks two XML forms of the same records: XmlSerializer, which leaves absent members out, and
 * DataContractSerializer, which writes them marked as nil. Two record types list their members
 * through a macro, and a filled tree with awkward values is written, read back and compared by a
 * shared helper. The remaining tests cover exact output, tolerant reading, refused documents,
 * cycles and size limits. The same failure surfaces as InvalidOperationException from the first
 * serialiser and as SerializationException from the second.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/xml/DataContractSerializer.h"
#include "platform/xml/XmlSerializer.h"

using namespace Platform::Xml;
using Platform::InvalidOperationException;
using Platform::Json::JsonValue;

namespace {

struct Leaf {
    // Optional, so that absent and empty text stay distinguishable.
    std::optional<std::string> name;
    std::int32_t count{};
};
// The listed names become the element names, and the expected documents below show them written in
// this order.
QUILLORA_MEMBERS(Leaf, name, count)

struct Tree {
    // A non-empty start value makes it visible whether reading set the member to absent or never
    // touched it.
    std::optional<std::string> title = "initial";
    std::int64_t big{};
    double ratio{};
    bool flag{};
    std::optional<std::int32_t> maybe;
    std::optional<JsonValue> any;
    std::shared_ptr<Leaf> leaf;
    std::optional<std::vector<std::shared_ptr<Leaf>>> leaves;
    std::optional<std::vector<std::optional<std::string>>> tags;
    // The record contains its own type, which is what makes deep nesting and cycles possible.
    std::shared_ptr<Tree> child;
};
QUILLORA_MEMBERS(Tree, title, big, ratio, flag, maybe, any, leaf, leaves, tags, child)

using TreePtr = std::shared_ptr<Tree>;

// Fills the members with values that a careless writer or reader would lose, so that one round
// trip covers them together.
TreePtr FullTree() {
    auto tree = std::make_shared<Tree>();
    // Holds markup characters, both kinds of quotes, a CR LF pair, consecutive spaces and a
    // character outside ASCII.
    tree->title = "a<b>&\"c\" 'd'\r\n  é";
    tree->big = std::numeric_limits<std::int64_t>::min();
    // The sum is not the same double as 0.3, so it survives only if enough digits are written.
    tree->ratio = 0.1 + 0.2;
    tree->flag = true;
    tree->maybe = -7;
    tree->any = JsonValue::Parse(R"({"k":[1.50,null,"<x>"]})");
    tree->leaf = std::make_shared<Leaf>(Leaf{"", 3});
    // The null second entry has to keep its place in the list; dropping it would change the size
    // from 2 to 1.
    tree->leaves = std::vector<std::shared_ptr<Leaf>>{std::make_shared<Leaf>(Leaf{"one", 1}), nullptr};
    // The first text is only spaces and the second is absent, so trimming or skipping would show.
    tree->tags = std::vector<std::optional<std::string>>{"  ", std::nullopt, "t"};
    tree->child = std::make_shared<Tree>();
    // Absent here although the initial value is "initial". This is the one point on which the two
    // serialisers give different results.
    tree->child->title = std::nullopt;
    return tree;
}

// Compares everything except the child's title, which the callers check because it depends on the
// form. The ASSERT lines leave only this helper, so a caller carries on after a failure in it.
void ExpectSameTree(const TreePtr& back, const TreePtr& tree) {
    ASSERT_TRUE(back);
    EXPECT_EQ(back->title, tree->title);
    EXPECT_EQ(back->big, tree->big);
    // Exact equality is intended: the text form has to give back the same double, not a close one.
    EXPECT_EQ(back->ratio, tree->ratio);
    EXPECT_EQ(back->flag, tree->flag);
    EXPECT_EQ(back->maybe, tree->maybe);
    ASSERT_TRUE(back->any);
    // JSON values are compared by their text.
    EXPECT_EQ(back->any->Stringify(), tree->any->Stringify());
    ASSERT_TRUE(back->leaf);
    EXPECT_EQ(back->leaf->name, "");  // empty, not absent
    EXPECT_EQ(back->leaf->count, 3);
    ASSERT_TRUE(back->leaves);
    ASSERT_EQ(back->leaves->size(), 2u);
    EXPECT_EQ((*back->leaves)[0]->name, "one");
    EXPECT_EQ((*back->leaves)[1], nullptr);
    EXPECT_EQ(back->tags, tree->tags);
    ASSERT_TRUE(back->child);
    EXPECT_FALSE(back->child->child);
}

}  // namespace

// The root element takes the record's name, or "int" for a 32-bit number, and carries no namespace
// declarations.
TEST(XmlSerializerTest, DocumentIsNamedAfterTheTypeWithoutNamespaces) {
    auto leaf = std::make_shared<Leaf>(Leaf{"n", 2});
    EXPECT_EQ(XmlSerializer<std::shared_ptr<Leaf>>().Serialize(leaf),
              R"(<?xml version="1.0" encoding="utf-8"?><Leaf><name>n</name><count>2</count></Leaf>)");
    leaf->name = std::nullopt;  // absent members are left out
    EXPECT_EQ(XmlSerializer<std::shared_ptr<Leaf>>().Serialize(leaf),
              R"(<?xml version="1.0" encoding="utf-8"?><Leaf><count>2</count></Leaf>)");
    EXPECT_EQ(XmlSerializer<std::int32_t>().Serialize(5), R"(<?xml version="1.0" encoding="utf-8"?><int>5</int>)");
}

TEST(XmlSerializerTest, RoundTripKeepsTextsNumbersListsAndNesting) {
    const auto tree = FullTree();
    const std::string xml = XmlSerializer<TreePtr>().Serialize(tree);
    const auto back = XmlSerializer<TreePtr>().Deserialize(xml);
    ExpectSameTree(back, tree);
    // A member left out of the document keeps the record's initial value on reading.
    EXPECT_EQ(back->child->title, "initial");
}

// The title inside the unknown element must not reach the tree, so skipping has to cover the whole
// subtree. The flag shows that spaces around a value are ignored and that 1 reads as true.
TEST(XmlSerializerTest, ReadsMembersInAnyOrderAndSkipsUnknownElements) {
    const auto tree = XmlSerializer<TreePtr>().Deserialize(
        "<Tree>\n  <zzz><title>no</title></zzz>\n  <flag> 1 </flag>\n  <big>12</big>\n  <title><![CDATA[<raw>]]></title>\n</Tree>");
    ASSERT_TRUE(tree);
    EXPECT_EQ(tree->title, "<raw>");
    EXPECT_EQ(tree->big, 12);
    EXPECT_TRUE(tree->flag);
}

// The special values are case-sensitive: INF is read and inf is refused. The decimal sign is a
// point whatever the locale, so 1,5 is an error and not 1.5 or 15.
TEST(XmlSerializerTest, NumbersUseTheCultureIndependentForms) {
    const XmlSerializer<double> doubles;
    EXPECT_EQ(doubles.Serialize(std::numeric_limits<double>::infinity()),
              R"(<?xml version="1.0" encoding="utf-8"?><double>INF</double>)");
    EXPECT_TRUE(std::isnan(doubles.Deserialize("<double>NaN</double>")));
    EXPECT_EQ(doubles.Deserialize("<double>-INF</double>"), -std::numeric_limits<double>::infinity());
    EXPECT_EQ(doubles.Deserialize("<double>1.5E3</double>"), 1500);
    EXPECT_THROW(doubles.Deserialize("<double>inf</double>"), InvalidOperationException);
    EXPECT_THROW(doubles.Deserialize("<double>1,5</double>"), InvalidOperationException);
}

struct BadDocumentCase {
    std::string xml;
};

class BadDocumentTest : public ::testing::TestWithParam<BadDocumentCase> {};

// Both serialisers read the same text, so they have to agree on what is refused and differ only in
// the exception type.
TEST_P(BadDocumentTest, FailsWithTheSerialisersErrorKind) {
    EXPECT_THROW(XmlSerializer<TreePtr>().Deserialize(GetParam().xml), InvalidOperationException) << GetParam().xml;
    EXPECT_THROW(DataContractSerializer<TreePtr>().ReadObject(GetParam().xml), SerializationException) << GetParam().xml;
}

// The number of twenty nines is above the largest 64-bit value, 9223372036854775807, and must not
// wrap or be clamped. In the last row the empty count element is an error, because empty text is
// not a number.
INSTANTIATE_TEST_SUITE_P(
    Table, BadDocumentTest,
    ::testing::Values(BadDocumentCase{"<Tree><title>a</Tree>"},        // malformed
                      BadDocumentCase{"<Leaf><name>a</name></Leaf>"},  // another type
                      BadDocumentCase{""}, BadDocumentCase{"<Tree><big>1.5</big></Tree>"},
                      BadDocumentCase{"<Tree><big>99999999999999999999</big></Tree>"},
                      BadDocumentCase{"<Tree><flag>yes</flag></Tree>"},
                      BadDocumentCase{"<Tree><big xmlns:i=\"x\" i:nil=\"true\"/></Tree>"},  // a plain number cannot be nil
                      BadDocumentCase{"<Tree><any>{'a':1}</any></Tree>"},                   // untyped values are strict JSON
                      BadDocumentCase{"<Tree><leaf><count/></leaf></Tree>"}));

// The repeated element is a real member of the record, so the reader has to descend and cannot
// skip it as unknown. At 100000 levels it must stop with an exception rather than run out of
// stack.
TEST(XmlSerializerTest, DeepNestingFailsCleanly) {
    std::string xml;
    for (int i = 0; i < 100000; ++i) xml += "<child>";
    for (int i = 0; i < 100000; ++i) xml += "</child>";
    EXPECT_THROW(XmlSerializer<TreePtr>().Deserialize("<Tree>" + xml + "</Tree>"), InvalidOperationException);
}

// Unlike the other form, the absent name still gets an element, which is how a reader can tell
// "absent" from "not mentioned".
TEST(DataContractSerializerTest, WritesEveryMemberAndMarksAbsentOnesNil) {
    auto leaf = std::make_shared<Leaf>(Leaf{std::nullopt, 2});
    EXPECT_EQ(DataContractSerializer<std::shared_ptr<Leaf>>().WriteObject(leaf),
              R"(<Leaf xmlns:i="http://www.w3.org/2001/XMLSchema-instance"><name i:nil="true"/><count>2</count></Leaf>)");
}

TEST(DataContractSerializerTest, RoundTripGivesBackAbsentMembersAsAbsent) {
    const auto tree = FullTree();
    const DataContractSerializer<TreePtr> serializer;
    const auto back = serializer.ReadObject(serializer.WriteObject(tree));
    ExpectSameTree(back, tree);
    // The nil mark overrides the initial value; the XmlSerializer round trip gives "initial" at
    // this point.
    EXPECT_EQ(back->child->title, std::nullopt);
}

// One leaf is referenced three times. It is written out in full each time, so the contents survive
// but the shared identity does not.
TEST(DataContractSerializerTest, SharedRecordsComeBackAsSeparateCopies) {
    auto tree = std::make_shared<Tree>();
    tree->leaf = std::make_shared<Leaf>(Leaf{"shared", 1});
    tree->leaves = std::vector<std::shared_ptr<Leaf>>{tree->leaf, tree->leaf};
    const DataContractSerializer<TreePtr> serializer;
    const auto back = serializer.ReadObject(serializer.WriteObject(tree));
    ASSERT_EQ(back->leaves->size(), 2u);
    EXPECT_NE(back->leaf, (*back->leaves)[0]);
    EXPECT_NE((*back->leaves)[0], (*back->leaves)[1]);
    EXPECT_EQ((*back->leaves)[1]->name, "shared");
}

// A cycle would otherwise be written without end. Both serialisers have to refuse it, and the
// constructor argument sets how many items one graph may have.
TEST(DataContractSerializerTest, CyclesAndOversizedGraphsAreRefused) {
    auto tree = std::make_shared<Tree>();
    tree->child = std::make_shared<Tree>();
    tree->child->child = tree;
    EXPECT_THROW(DataContractSerializer<TreePtr>().WriteObject(tree), SerializationException);
    EXPECT_THROW(XmlSerializer<TreePtr>().Serialize(tree), InvalidOperationException);
    tree->child->child = nullptr;  // break the cycle so the test does not leak it

    auto leaf = std::make_shared<Leaf>(Leaf{"n", 1});  // three items: the record and its two members
    // The limit is inclusive: three items pass with 3 and fail with 2.
    EXPECT_NO_THROW(DataContractSerializer<std::shared_ptr<Leaf>>(3).WriteObject(leaf));
    EXPECT_THROW(DataContractSerializer<std::shared_ptr<Leaf>>(2).WriteObject(leaf), SerializationException);
}

// Texts XML 1.0 cannot carry: characters outside its set, and bytes that are not UTF-8.
class UncarriedTextTest : public ::testing::TestWithParam<std::pair<const char*, std::string>> {};

// The first of the pair is the label expected in the error message, the second the text itself.
// The message also has to name the member, so that the offending value can be found.
TEST_P(UncarriedTextTest, TheXmlFormRefusesItAndTheDataContractFormKeepsItExactly) {
    const auto leaf = std::make_shared<Leaf>(Leaf{GetParam().second, 1});
    try {
        XmlSerializer<std::shared_ptr<Leaf>>().Serialize(leaf);
        // Reached only if nothing was thrown; it fails the test and leaves it.
        FAIL() << "written";
    } catch (const InvalidOperationException& e) {
        EXPECT_NE(std::string(e.what()).find("<name>"), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find(GetParam().first), std::string::npos) << e.what();
    }
    const DataContractSerializer<std::shared_ptr<Leaf>> serializer;
    const auto back = serializer.ReadObject(serializer.WriteObject(leaf));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->name, GetParam().second);
    EXPECT_EQ(back->count, 1);
}

// The explicit length 3 is needed because a plain literal would end at the zero byte. The two "not
// UTF-8" rows are a lead byte with nothing after it and an encoded surrogate, which UTF-8 does not
// allow.
INSTANTIATE_TEST_SUITE_P(Table, UncarriedTextTest,
                         ::testing::Values(std::pair{"U+0000", std::string("a\0b", 3)}, std::pair{"U+0001", std::string("\x01")},
                                           std::pair{"U+FFFE", std::string("x\xEF\xBF\xBE")},
                                           std::pair{"not UTF-8", std::string("caf\xE9")},
                                           std::pair{"not UTF-8", std::string("\xED\xA0\x80")}));  // a surrogate

// Tab, line feed and carriage return are the control characters XML 1.0 permits, so this text
// needs no base64 and is written directly.
TEST(DataContractSerializerTest, TextsXmlCarriesAreWrittenAsTheyStandAndBadBase64IsRefused) {
    const auto leaf = std::make_shared<Leaf>(Leaf{"tab\tline\ncr\r", 1});
    EXPECT_EQ(DataContractSerializer<std::shared_ptr<Leaf>>().WriteObject(leaf),
              "<Leaf xmlns:i=\"http://www.w3.org/2001/XMLSchema-instance\"><name>tab\tline\ncr\r</name><count>1</count></Leaf>");
    // In turn: padding after a complete group, padding in the middle, a single character that
    // cannot form a byte, and a character outside the alphabet.
    for (const char* bad : {"YWJj=", "YW=j", "Y", "YWJ*"}) {
        const std::string xml = std::string("<Leaf><name encoding=\"base64\">") + bad + "</name><count>1</count></Leaf>";
        EXPECT_THROW(DataContractSerializer<std::shared_ptr<Leaf>>().ReadObject(xml), SerializationException) << bad;
    }
    // The encoding attribute makes the reader decode the content, here to the three bytes a, zero
    // and b, so the length has to survive the zero byte.
    const auto back = DataContractSerializer<std::shared_ptr<Leaf>>().ReadObject(
        "<Leaf><name encoding=\"base64\">YQBi</name><count>1</count></Leaf>");
    EXPECT_EQ(back->name, std::string("a\0b", 3));
}

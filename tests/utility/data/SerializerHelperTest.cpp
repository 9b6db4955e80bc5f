/*
 * Exercises the JSON and XML helpers, the deep copy and the chained adding to collections, mostly
 * by sending one Note through them and comparing what comes back. The text tests need no storage.
 * The file tests run on a StorageTest fixture, await each helper, and then look at the files left
 * in the local folder. Since a failing file helper gives back false or a default and writes its
 * error to a log without waiting, those tests drain the UI dispatcher before they count log
 * records.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/async/Dispatcher.h"
#include "platform/json/JsonReader.h"
#include "platform/storage/ApplicationData.h"
#include "tests/support/StorageTest.h"
#include "utility/data/ICollectionExtension.h"
#include "utility/data/ObjectExtensions.h"
#include "utility/data/SerializerHelper.h"

using Halvo::Utils::Data::ICollectionExtension;
using Halvo::Utils::Data::ObjectExtensions;
using Halvo::Utils::Data::SerializerHelper;
using Platform::Async::Dispatcher;
using Platform::Async::Task;

namespace {

// The fields cover the shapes a serializer has to tell apart: absent text against empty text, a
// list whose items may be absent, and a nested record of the same type. Because reply is a shared
// pointer, a note can be made to refer to itself, and a test that does so must break the loop
// again or the notes are not freed.
struct Note {
    std::optional<std::string> title;
    std::int32_t stars{};
    double weight{};
    std::optional<std::vector<std::optional<std::string>>> tags;
    std::shared_ptr<Note> reply;
};
QUILLORA_MEMBERS(Note, title, stars, weight, tags, reply)

using NotePtr = std::shared_ptr<Note>;

// The title has non-ASCII letters, quotes and angle brackets, so both formats have to escape or
// encode something. The weight 0.1 + 0.2 is 0.30000000000000004 as a double, not 0.3, and is lost
// if the writer cuts the digits short. The reply keeps its default title, so an absent text is
// tested one level down.
NotePtr MakeNote() {
    auto note = std::make_shared<Note>();
    note->title = "Grüße \"quoted\" <tag>";
    note->stars = 4;
    note->weight = 0.1 + 0.2;
    note->tags = std::vector<std::optional<std::string>>{"a", std::nullopt};
    note->reply = std::make_shared<Note>();
    note->reply->stars = -1;
    return note;
}

// Expects a note shaped like the one from MakeNote: it must have a reply, and that reply must have
// no title. A failing ASSERT leaves only this function, so the calling test carries on after it.
void ExpectSameNote(const NotePtr& back, const NotePtr& note) {
    ASSERT_TRUE(back);
    EXPECT_EQ(back->title, note->title);
    EXPECT_EQ(back->stars, note->stars);
    // Exact equality is intended: the text form must bring back the same double, not a near one.
    EXPECT_EQ(back->weight, note->weight);
    EXPECT_EQ(back->tags, note->tags);
    ASSERT_TRUE(back->reply);
    EXPECT_EQ(back->reply->stars, note->reply->stars);
    EXPECT_FALSE(back->reply->title);
}

class SerializerFileTest : public StorageTest {
protected:
    std::filesystem::path LocalPath(const std::string& name) const { return local->FullPath() / name; }

    // The error records in the log once the log writes that the helpers started without waiting have ended:
    // they resume on the UI dispatcher, which is idle only when none is left.
    std::size_t LoggedErrors() const {
        // On a timeout this expectation fails but the count still goes on, so a wrong number after
        // it may only mean that a write was still pending.
        EXPECT_TRUE(Dispatcher::UI().RunUntilIdle(std::chrono::seconds(20)));
        const std::string log = ReadRaw(LocalPath("error.log"));
        std::size_t count = 0;
        // Searching again from at + 1 moves past the match just found. The count covers the whole
        // log, so it grows through a test: a second error gives 2, not 1.
        for (auto at = log.find("EXCEPTION:"); at != std::string::npos; at = log.find("EXCEPTION:", at + 1)) ++count;
        return count;
    }
};

}  // namespace

TEST(SerializerHelperTest, JsonTextRoundTrip) {
    const auto note = MakeNote();
    // The text is made by the platform serializer directly, which leaves the helper responsible
    // for the reading half alone.
    const std::string json = Platform::Json::DataContractJsonSerializer<NotePtr>().WriteObject(note);
    ExpectSameNote(SerializerHelper::DeSerializeFromJsonStr<NotePtr>(json), note);
}

TEST(SerializerHelperTest, EmptyOrAbsentTextsYieldTheDefaultAndBadOnesRaise) {
    EXPECT_EQ(SerializerHelper::DeSerializeFromJsonStr<NotePtr>(""), nullptr);
    EXPECT_EQ(SerializerHelper::DeSerializeFromJsonStr<NotePtr>(std::nullopt), nullptr);
    // For a value type the default is its zero value, so here an empty text cannot be told from a
    // stored 0 or false.
    EXPECT_EQ(SerializerHelper::DeSerializeFromJsonStr<std::int32_t>(""), 0);
    EXPECT_EQ(SerializerHelper::DeSerializeFromJsonStr<bool>(std::nullopt), false);
    EXPECT_EQ(SerializerHelper::DeSerializeFromJsonStr<std::int32_t>("12"), 12);
    // The three bad texts fail for different reasons: one is cut off, one has text where a number
    // belongs, and one is an array where a record is expected.
    EXPECT_THROW(SerializerHelper::DeSerializeFromJsonStr<NotePtr>("{\"stars\":"), Platform::Json::JsonReaderException);
    EXPECT_THROW(SerializerHelper::DeSerializeFromJsonStr<NotePtr>(R"({"stars":"many"})"), Platform::Json::JsonReaderException);
    EXPECT_THROW(SerializerHelper::DeSerializeFromJsonStr<NotePtr>("[]"), Platform::Json::JsonReaderException);

    EXPECT_EQ(SerializerHelper::DeserializeFromXml<NotePtr>(""), nullptr);
    EXPECT_EQ(SerializerHelper::DeserializeFromXml<double>(std::nullopt), 0);
    EXPECT_THROW(SerializerHelper::DeserializeFromXml<NotePtr>("<Note><stars>x</stars></Note>"),
                 Platform::InvalidOperationException);
    EXPECT_THROW(SerializerHelper::DeserializeFromXml<NotePtr>("not xml"), Platform::InvalidOperationException);
}

TEST(SerializerHelperTest, XmlTextRoundTripAndAbsentObject) {
    const auto note = MakeNote();
    const Task<std::optional<std::string>> xml = SerializerHelper::SerializeToXml(note);
    // The task must already be finished when it is returned, as nothing in this test runs a
    // dispatcher that could complete it later.
    ASSERT_TRUE(xml.IsCompleted());
    ASSERT_TRUE(xml.Get());
    EXPECT_TRUE(xml.Get()->starts_with(R"(<?xml version="1.0" encoding="utf-8"?><Note>)")) << *xml.Get();
    ExpectSameNote(SerializerHelper::DeserializeFromXml<NotePtr>(*xml.Get()), note);

    // An absent object gives an absent text without raising an error, whether it is a null pointer
    // or an empty optional.
    EXPECT_EQ(SerializerHelper::SerializeToXml(NotePtr()).Get(), std::nullopt);
    EXPECT_EQ(SerializerHelper::SerializeToXml(std::optional<std::string>()).Get(), std::nullopt);
    EXPECT_EQ(SerializerHelper::SerializeToXml(std::int32_t{7}).Get(), R"(<?xml version="1.0" encoding="utf-8"?><int>7</int>)");
}

TEST(SerializerHelperTest, XmlFailureCompletesTheOperationWithTheError) {
    auto note = std::make_shared<Note>();
    // The note is now its own reply, a loop that XML cannot write as a finite tree.
    note->reply = note;
    const auto xml = SerializerHelper::SerializeToXml(note);
    // Breaks the loop, since a shared pointer held by its own object would keep the note alive for
    // good. The error is already stored in the task, so the checks below still see it.
    note->reply = nullptr;
    ASSERT_TRUE(xml.IsCompleted());
    EXPECT_EQ(xml.Status(), Platform::Async::TaskStatus::Faulted);
    // The error stays inside the task until Get raises it; the call to SerializeToXml itself does
    // not throw.
    EXPECT_THROW(xml.Get(), Platform::InvalidOperationException);
}

TEST_F(SerializerFileTest, WritesToTheLocalFolderAndReadsBack) {
    const auto note = MakeNote();
    EXPECT_TRUE(Await(SerializerHelper::SerializerToJson<NotePtr>(note, "note.json")));
    ASSERT_TRUE(std::filesystem::exists(LocalPath("note.json")));
    // The file holds the data-contract JSON text as UTF-8.
    EXPECT_EQ(ReadRaw(LocalPath("note.json")), Platform::Json::DataContractJsonSerializer<NotePtr>().WriteObject(note));
    ExpectSameNote(Await(SerializerHelper::DeserializeFromJsonByFile<NotePtr>("note.json")), note);
}

TEST_F(SerializerFileTest, ReplacesOrPicksAUniqueName) {
    auto note = MakeNote();
    ASSERT_TRUE(Await(SerializerHelper::SerializerToJson<NotePtr>(note, "n.json")));
    // The star count marks which write a file came from: 4 for the first, 5 for the replacement
    // and 6 for the one that takes a new name.
    note->stars = 5;
    ASSERT_TRUE(Await(SerializerHelper::SerializerToJson<NotePtr>(note, "n.json", nullptr, true)));
    EXPECT_EQ(Await(SerializerHelper::DeserializeFromJsonByFile<NotePtr>("n.json"))->stars, 5);
    EXPECT_FALSE(std::filesystem::exists(LocalPath("n (2).json")));

    note->stars = 6;
    // With the last argument false the name n.json is taken, so the content goes to "n (2).json"
    // and the old file still reads 5.
    ASSERT_TRUE(Await(SerializerHelper::SerializerToJson<NotePtr>(note, "n.json", nullptr, false)));
    EXPECT_EQ(Await(SerializerHelper::DeserializeFromJsonByFile<NotePtr>("n.json"))->stars, 5);
    EXPECT_EQ(Await(SerializerHelper::DeserializeFromJsonByFile<NotePtr>("n (2).json"))->stars, 6);
}

// A write that fails half-way leaves the file that was there, and nothing beside it.
class FailedWriteTest : public SerializerFileTest, public ::testing::WithParamInterface<bool> {};

// The parameter is the replace flag, so a failed write is tried both over an existing name and
// under a unique one.
TEST_P(FailedWriteTest, LeavesTheExistingFileWhole) {
    auto note = MakeNote();
    ASSERT_TRUE(Await(SerializerHelper::SerializerToJson<NotePtr>(note, "n.json")));
    const std::string before = ReadRaw(LocalPath("n.json"));
    // The byte 0xFF does not occur in UTF-8, which makes the title impossible to write as JSON
    // text.
    note->title = std::string("bad \xff byte");
    EXPECT_FALSE(Await(SerializerHelper::SerializerToJson<NotePtr>(note, "n.json", nullptr, GetParam())));
    EXPECT_EQ(ReadRaw(LocalPath("n.json")), before);
    // This has to come before the folder is listed: it also waits for the log write, and error.log
    // is one of the two names expected below.
    EXPECT_EQ(LoggedErrors(), 1u);
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(local->FullPath())) names.push_back(entry.path().filename());
    // A directory iterator gives its entries in no fixed order, so the names are sorted before the
    // comparison. A temporary file left by the failed write would appear as a third name.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"error.log", "n.json"}));
}

INSTANTIATE_TEST_SUITE_P(ReplaceOrUnique, FailedWriteTest, ::testing::Bool());

TEST_F(SerializerFileTest, AGivenFolderIsUsedInsteadOfTheLocalOne) {
    const auto folder = Await(local->CreateFolderAsync("sub"));
    ASSERT_TRUE(Await(SerializerHelper::SerializerToJson<std::int32_t>(42, "n.json", folder)));
    EXPECT_TRUE(std::filesystem::exists(folder->FullPath() / "n.json"));
    EXPECT_FALSE(std::filesystem::exists(LocalPath("n.json")));
    EXPECT_EQ(Await(SerializerHelper::DeserializeFromJsonByFile<std::int32_t>("n.json", folder)), 42);
    // Without the folder argument the same name is looked up in the local folder, where it does
    // not exist, so the default 0 comes back and not 42.
    EXPECT_EQ(Await(SerializerHelper::DeserializeFromJsonByFile<std::int32_t>("n.json")), 0);
}

TEST_F(SerializerFileTest, AnObjectOfAnotherTypeYieldsFalseAndStartsOneLogRecord) {
    // The call compiles with a string although NotePtr is asked for, so the mismatch shows only at
    // run time, as a logged cast error and a false result.
    EXPECT_FALSE(Await(SerializerHelper::SerializerToJson<NotePtr>(std::string("not a note"), "wrong.json")));
    EXPECT_EQ(LoggedErrors(), 1u);
    EXPECT_NE(ReadRaw(LocalPath("error.log")).find("InvalidCast"), std::string::npos) << ReadRaw(LocalPath("error.log"));
    // A pointer to another record type is another type too.
    EXPECT_FALSE(Await(SerializerHelper::SerializerToJson<NotePtr>(std::make_shared<int>(1), "wrong.json")));
    EXPECT_EQ(LoggedErrors(), 2u);
    EXPECT_FALSE(std::filesystem::exists(LocalPath("wrong.json")));
}

TEST_F(SerializerFileTest, AMissingFileYieldsTheDefaultAndStartsOneLogRecord) {
    EXPECT_EQ(Await(SerializerHelper::DeserializeFromJsonByFile<NotePtr>("missing.json")), nullptr);
    EXPECT_EQ(LoggedErrors(), 1u);
}

struct BadFileCase {
    std::string content;
};

class SerializerBadFileTest : public SerializerFileTest, public ::testing::WithParamInterface<BadFileCase> {};

TEST_P(SerializerBadFileTest, YieldsTheDefaultAndLogsTheError) {
    WriteRaw(LocalPath("bad.json"), GetParam().content);
    EXPECT_EQ(Await(SerializerHelper::DeserializeFromJsonByFile<NotePtr>("bad.json")), nullptr);
    // Content that cannot be read is reported through the log alone; the caller sees the same null
    // as for a missing or empty file.
    EXPECT_EQ(LoggedErrors(), 1u);
    EXPECT_EQ(ReadRaw(LocalPath("bad.json")), GetParam().content);  // the file is left as it was
}

INSTANTIATE_TEST_SUITE_P(Table, SerializerBadFileTest,
                         ::testing::Values(BadFileCase{"{\"stars\":"},
                                           BadFileCase{"{stars:1}"},  // the data-contract form is strict JSON
                                           BadFileCase{"{\"stars\":\"many\"}"}, BadFileCase{"[]"},
                                           BadFileCase{"\xFF\xFE"}));  // not UTF-8

// An empty file counts as no data, not as an error, which sets it apart from the bad contents in
// the table above. The successful write that follows must not add a record either.
TEST_F(SerializerFileTest, AnEmptyFileYieldsTheDefaultWithoutALogRecord) {
    WriteRaw(LocalPath("empty.json"), "");
    EXPECT_EQ(Await(SerializerHelper::DeserializeFromJsonByFile<NotePtr>("empty.json")), nullptr);
    EXPECT_TRUE(Await(SerializerHelper::SerializerToJson<NotePtr>(MakeNote(), "ok.json")));
    EXPECT_EQ(LoggedErrors(), 0u);
}

TEST_F(SerializerFileTest, ANameThatLeavesTheFolderIsRefusedAndLogged) {
    EXPECT_FALSE(Await(SerializerHelper::SerializerToJson<NotePtr>(MakeNote(), "../escape.json")));
    // Both places that the name could lead to are checked, because a false result alone would not
    // show that no file was written.
    EXPECT_FALSE(std::filesystem::exists(root / "escape.json"));
    EXPECT_FALSE(std::filesystem::exists(local->FullPath().parent_path() / "escape.json"));
    EXPECT_EQ(LoggedErrors(), 1u);
}

TEST(ObjectExtensionsTest, DeepCopyMakesNewRecordsWithTheSameValues) {
    auto note = MakeNote();
    note->reply->title = std::nullopt;
    const NotePtr copy = ObjectExtensions::DeepCopy(note);
    ExpectSameNote(copy, note);
    EXPECT_NE(copy, note);
    EXPECT_NE(copy->reply, note->reply);
    // Changing the copy's reply and finding -1 still in the original shows that the nested record
    // is separate too, not just the outer one.
    copy->reply->stars = 99;
    EXPECT_EQ(note->reply->stars, -1);

    EXPECT_EQ(ObjectExtensions::DeepCopy(NotePtr()), nullptr);
    // The same note is put in the list twice, and each place must receive a copy of its own.
    const auto list = ObjectExtensions::DeepCopy(std::optional<std::vector<NotePtr>>(std::vector<NotePtr>{note, note}));
    ASSERT_TRUE(list);
    EXPECT_NE((*list)[0], (*list)[1]);  // references are not preserved

    // The loop runs through two notes here. The copy must raise an error instead of recursing
    // without end, and the line after the check breaks the loop so that both notes can be freed.
    note->reply->reply = note;
    EXPECT_THROW(ObjectExtensions::DeepCopy(note), Platform::Xml::SerializationException);
    note->reply->reply = nullptr;
}

TEST(ObjectExtensionsTest, DeepCopyKeepsEveryTextExactlyAndXmlRefusesWhatItCannotCarry) {
    auto note = MakeNote();
    // The explicit length 12 counts six letters, the zero byte and five letters. Without it the
    // string would end at the zero byte and hold only "before".
    note->title = std::string("before\0after", 12);
    // XML 1.0 does not allow the control characters 1 and 2, and a lone 0xE9 at the end is not
    // valid UTF-8. The deep copy must keep both as they are, while the XML helper below has to
    // fail on the same note.
    note->tags = std::vector<std::optional<std::string>>{std::string("\x01\x02"), std::string("caf\xE9")};
    const NotePtr copy = ObjectExtensions::DeepCopy(note);
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->title, note->title);
    EXPECT_EQ(copy->tags, note->tags);

    const auto xml = SerializerHelper::SerializeToXml(note);
    ASSERT_TRUE(xml.IsCompleted());
    EXPECT_EQ(xml.Status(), Platform::Async::TaskStatus::Faulted);
    EXPECT_THROW(xml.Get(), Platform::InvalidOperationException);
}

TEST(ICollectionExtensionTest, AddingChainsOnTheSameCollection) {
    std::vector<int> numbers;
    ICollectionExtension::Adding(ICollectionExtension::Adding(numbers, 1), 2);
    EXPECT_EQ(numbers, (std::vector<int>{1, 2}));
    // Comparing addresses shows that the very collection comes back, not a copy, which is what
    // makes the nested calls work.
    EXPECT_EQ(&ICollectionExtension::Adding(numbers, 3), &numbers);

    // A collection of the platform's shape adds through Add.
    struct Names {
        std::vector<std::string> items;
        // The added "!" reveals the route taken: it appears only if the item went through Add and
        // was not pushed into the vector directly.
        void Add(std::string item) { items.push_back(std::move(item) + "!"); }
    };
    auto shared = std::make_shared<Names>();
    const auto& same = ICollectionExtension::Adding(ICollectionExtension::Adding(shared, "a"), "b");
    EXPECT_EQ(same, shared);
    EXPECT_EQ(shared->items, (std::vector<std::string>{"a!", "b!"}));
    EXPECT_THROW(ICollectionExtension::Adding(std::shared_ptr<std::vector<int>>(), 1), Platform::ArgumentNullException);
}

/*
 * Pins down the exact text that Logger appends to error.log and how the log is read, erased and
 * handed out as an attachment. Most tests await one or more calls and compare the raw bytes of the
 * file with the text built by Record, so each line end counts. Failures to write are expected as a
 * false result, not as an exception. The last test starts many calls at once and then cuts the log
 * into records again, to show that they were written one after another.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "platform/core/Exceptions.h"
#include "platform/storage/FileIO.h"
#include "tests/support/StorageTest.h"
#include "utility/data/FileIOHelper.h"
#include "utility/debug/Logger.h"

using namespace Platform;
using namespace Platform::Storage;
using Halvo::Utils::Debug::Logger;

namespace {

class LoggerTest : public StorageTest {
protected:
    std::filesystem::path LogPath() const { return root / "LocalState" / "error.log"; }
    std::string Log() const { return ReadRaw(LogPath()); }
};

// Builds the expected text of one error record. The line end stands in front and none follows the
// hyphens, so joining two results gives exactly what two calls leave in the file.
std::string Record(const std::string& error, const std::string& className, const std::string& methodName,
                   const std::string& extra) {
    return "\r\nEXCEPTION:" + error + "\r\nCLASS:" + className + "\r\nMETHOD:" + methodName + "\r\nEXTRA:" + extra +
           "\r\n---------------";
}

TEST_F(LoggerTest, AnErrorRecordHasTheFourteenPartsAndNothingAfterTheHyphens) {
    // The fourteen parts are four labels, four values, five line ends and the row of hyphens.
    const auto error = std::make_exception_ptr(InvalidOperationException("boom"));
    EXPECT_TRUE(Await(Logger::LogAsync(error, "MainViewModel", "LoadData", "page 2")));
    EXPECT_EQ(Log(), Record("Platform::InvalidOperationException: boom", "MainViewModel", "LoadData", "page 2"));
    EXPECT_TRUE(Log().starts_with("\r\nEXCEPTION:"));
}

TEST_F(LoggerTest, DefaultTextsLeaveTheLabelsFollowedByLineEnds) {
    EXPECT_TRUE(Await(Logger::LogAsync(std::make_exception_ptr(std::runtime_error("x")))));
    // The expected text is written out in full here, so a mistake in Record could not hide a wrong
    // layout.
    EXPECT_EQ(Log(), "\r\nEXCEPTION:std::runtime_error: x\r\nCLASS:\r\nMETHOD:\r\nEXTRA:\r\n---------------");
}

// A plain text has no hyphens or line end after it. It is kept apart from the next record only by
// the line end with which that record begins.
TEST_F(LoggerTest, RecordsFollowEachOtherWithOnlyTheLineEndThatStartsTheNext) {
    Await(Logger::LogAsync(std::make_exception_ptr(FormatException("first"))));
    Await(Logger::LogAsync("abc"));
    Await(Logger::LogAsync(std::make_exception_ptr(FormatException("second")), "C"));
    EXPECT_EQ(Log(), Record("Platform::FormatException: first", "", "", "") + "\r\nabc" +
                         Record("Platform::FormatException: second", "C", "", ""));
}

// The name becomes part of the test's name, so it must be unique in the table and made of letters,
// digits or underscores.
struct ErrorCase {
    const char* name;
    std::exception_ptr error;
    std::string text;
};

class ErrorTextTest : public LoggerTest, public ::testing::WithParamInterface<ErrorCase> {};

TEST_P(ErrorTextTest, NamesTheKindAndTheMessage) {
    EXPECT_TRUE(Await(Logger::LogAsync(GetParam().error)));
    EXPECT_EQ(Log(), Record(GetParam().text, "", "", ""));
}

// The file-not-found error shows its fixed system message, not the "x" it was built with. The
// thrown int has no message, so its type name stands alone without a colon. The stray byte 0xFF
// comes out as the three bytes EF BF BD, the UTF-8 form of U+FFFD.
INSTANTIATE_TEST_SUITE_P(
    Table, ErrorTextTest,
    ::testing::Values(ErrorCase{"Platform", std::make_exception_ptr(FileNotFoundException("x")),
                                "Platform::FileNotFoundException: The system cannot find the file specified."},
                      ErrorCase{"Standard", std::make_exception_ptr(std::out_of_range("index 3")), "std::out_of_range: index 3"},
                      ErrorCase{"MultiLine", std::make_exception_ptr(std::runtime_error("one\r\ntwo")),
                                "std::runtime_error: one\r\ntwo"},
                      ErrorCase{"NotAnException", std::make_exception_ptr(42), "int"},
                      ErrorCase{"StrayBytes", std::make_exception_ptr(std::runtime_error("bad \xff byte")),
                                "std::runtime_error: bad \xEF\xBF\xBD byte"}),
    [](const auto& p) { return std::string(p.param.name); });

struct TextCase {
    const char* name;
    std::optional<std::string> info;
    std::string appended;
};

class TextRecordTest : public LoggerTest, public ::testing::WithParamInterface<TextCase> {};

// An absent text and an empty one leave the same trace, a bare line end, and both calls count as
// successful.
TEST_P(TextRecordTest, IsALineEndAndTheText) {
    EXPECT_TRUE(Await(Logger::LogAsync(GetParam().info)));
    EXPECT_EQ(Log(), GetParam().appended);
}

INSTANTIATE_TEST_SUITE_P(Table, TextRecordTest,
                         ::testing::Values(TextCase{"Text", "abc", "\r\nabc"}, TextCase{"Empty", "", "\r\n"},
                                           TextCase{"Absent", std::nullopt, "\r\n"}, TextCase{"Unicode", "日本語", "\r\n日本語"}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(LoggerTest, StrayBytesInAnyTextAreReplacedAndTheRecordIsWritten) {
    const auto error = std::make_exception_ptr(std::runtime_error("x"));
    // The cut sequence gives one replacement character, while the encoded surrogate gives three,
    // one for each of its bytes.
    EXPECT_TRUE(Await(Logger::LogAsync(error, "C\xff", "M\xc3", "E\xed\xa0\x80")));  // a lone lead, a cut sequence, a surrogate
    EXPECT_TRUE(Await(Logger::LogAsync(std::string("T\x80"))));
    EXPECT_EQ(Log(), Record("std::runtime_error: x", "C\uFFFD", "M\uFFFD", "E\uFFFD\uFFFD\uFFFD") + "\r\nT\uFFFD");
}

TEST_F(LoggerTest, WithoutAnErrorNothingIsAppendedButTheLogIsCreated) {
    // A null exception pointer is no failure to write, yet the result is false because no record
    // was added.
    EXPECT_FALSE(Await(Logger::LogAsync(std::exception_ptr(), "C", "M", "X")));
    EXPECT_TRUE(std::filesystem::exists(LogPath()));
    EXPECT_EQ(Log(), "");
}

TEST_F(LoggerTest, ALogThatCannotBeWrittenYieldsFalseAndReadsAsEmpty) {
    // A folder with the log's name makes opening the file fail, whatever the user's rights are.
    std::filesystem::create_directories(LogPath());  // a folder where the file should be
    EXPECT_FALSE(Await(Logger::LogAsync(std::make_exception_ptr(std::runtime_error("x")))));
    EXPECT_FALSE(Await(Logger::LogAsync("text")));
    EXPECT_EQ(Await(Logger::ReadRecordAsync()), "");
}

TEST_F(LoggerTest, ReadingGivesTheWholeLogOrTheEmptyText) {
    EXPECT_EQ(Await(Logger::ReadRecordAsync()), "");
    // Reading must not create the log as a side effect, which the empty text alone would not show.
    EXPECT_FALSE(std::filesystem::exists(LogPath()));
    Await(Logger::LogAsync("line"));
    Await(Logger::LogAsync(std::make_exception_ptr(std::logic_error("l"))));
    EXPECT_EQ(Await(Logger::ReadRecordAsync()), "\r\nline" + Record("std::logic_error: l", "", "", ""));
}

TEST_F(LoggerTest, ErasingEmptiesTheLogAndLeavesAMissingLogMissing) {
    // Erasing empties an existing file but keeps it, and does not create one that is missing.
    EXPECT_NO_THROW(Await(Logger::EraseRecordAsync()));
    EXPECT_FALSE(std::filesystem::exists(LogPath()));
    Await(Logger::LogAsync("line"));
    Await(Logger::EraseRecordAsync());
    EXPECT_TRUE(std::filesystem::exists(LogPath()));
    EXPECT_EQ(Log(), "");
    EXPECT_EQ(Await(Logger::ReadRecordAsync()), "");
}

TEST_F(LoggerTest, TheAttachmentMovesTheLogIntoAUniquelyNamedCopy) {
    // With no log there is nothing to attach, and unlike reading and erasing this call reports
    // that by throwing.
    EXPECT_THROW(Await(Logger::GetLogFileAttachementAsync()), FileNotFoundException);

    Await(Logger::LogAsync("first"));
    auto attachment = Await(Logger::GetLogFileAttachementAsync());
    // The attachment's name is separate from the name on disk, which is "error (2).log".
    EXPECT_EQ(attachment->FileName(), "ErrorLog.log");
    auto stream = attachment->Data()->OpenReadAsync().Get();
    const auto bytes = Halvo::Utils::Data::FileIOHelper::ReadStreamToByteArray(stream);
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "\r\nfirst");
    stream->Close();
    EXPECT_FALSE(std::filesystem::exists(LogPath()));
    EXPECT_EQ(ReadRaw(root / "LocalState" / "error (2).log"), "\r\nfirst");
    EXPECT_EQ(Await(Logger::ReadRecordAsync()), "");
    // Erasing after the move must neither bring error.log back nor touch the copy.
    Await(Logger::EraseRecordAsync());
    EXPECT_FALSE(std::filesystem::exists(LogPath()));

    // The next log starts anew; its copy takes the next free name and the earlier copy stays.
    Await(Logger::LogAsync("second"));
    EXPECT_EQ(Await(Logger::ReadRecordAsync()), "\r\nsecond");
    Await(Logger::GetLogFileAttachementAsync());
    EXPECT_EQ(ReadRaw(root / "LocalState" / "error (3).log"), "\r\nsecond");
    EXPECT_EQ(ReadRaw(root / "LocalState" / "error (2).log"), "\r\nfirst");
}

TEST_F(LoggerTest, CallsStartedTogetherNeverMixTheirRecords) {
    constexpr int Count = 60;
    auto& ui = Async::Dispatcher::UI();
    // Ties the UI dispatcher to this thread, so that the RunUntil below can carry the unfinished
    // calls forward.
    ui.BindToCurrentThread();
    std::vector<Async::Task<bool>> calls;
    std::set<std::string> expected;
    for (int i = 0; i < Count; ++i) {
        // The number in front keeps the texts apart, since the letters repeat after 26: calls 0
        // and 26 both use "a". With 20000 letters a record is long enough for overlapping writes
        // to show.
        const std::string extra = std::to_string(i) + std::string(20000, static_cast<char>('a' + i % 26));
        expected.insert(Record("std::runtime_error: e" + std::to_string(i), "Class", "Method", extra));
        calls.push_back(
            Logger::LogAsync(std::make_exception_ptr(std::runtime_error("e" + std::to_string(i))), "Class", "Method", extra));
    }
    // The calls are all started before this point and run on together; awaiting them one by one
    // would hide any mixing.
    ASSERT_TRUE(ui.RunUntil([&] { return std::all_of(calls.begin(), calls.end(), [](auto& c) { return c.IsCompleted(); }); },
                            std::chrono::seconds(30)));
    for (auto& c : calls) EXPECT_TRUE(c.Get());

    const std::string log = Log();
    std::set<std::string> found;
    std::size_t pos = 0;
    while (pos < log.size()) {
        // A record begins at pos, so the search starts one character later to find the next one.
        // The piece runs up to that place, or to the end of the log for the last record.
        const auto next = log.find("\r\nEXCEPTION:", pos + 1);
        const std::string piece = log.substr(pos, next == std::string::npos ? std::string::npos : next - pos);
        ASSERT_TRUE(expected.contains(piece)) << "a record was broken: " << piece.substr(0, 40);
        found.insert(piece);
        pos = next == std::string::npos ? log.size() : next;
    }
    // Comparing sets leaves the order of the records open and still fails if one of the 60 is
    // missing.
    EXPECT_EQ(found, expected);
}

}  // namespace

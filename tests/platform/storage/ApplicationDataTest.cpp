/*
 * Stores settings, simulates a new run by replacing the ApplicationData instance, and checks what
 * is read back from disk. Beyond plain round trips it covers boxed values, damaged or unusable
 * settings files, failed writes and a process killed while writing. The rest checks how the data
 * folders follow from code, environment variables and defaults. Tests reach the store through
 * Values() and edit settings.dat directly when they need damage, always followed by Restart so
 * that the file is read again.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <fstream>
#include <map>
#include <thread>

#include "platform/core/Exceptions.h"
#include "platform/storage/ApplicationData.h"
#include "tests/support/StorageTest.h"

using namespace Platform;
using namespace Platform::Storage;

namespace {

// Looks the container up on every call, so it follows the instance that Restart puts in place. A
// reference kept from before a Restart would still belong to the former instance.
ApplicationDataContainerSettings& Values() { return ApplicationData::Current()->LocalSettings()->Values(); }

// A later run of the program: a fresh instance that reads the settings from disk.
void Restart(const std::filesystem::path& root) { ApplicationData::SetDataRoot(root); }

struct KindCase {
    const char* name;
    SettingValue value;
};

class SettingKindTest : public StorageTest, public ::testing::WithParamInterface<KindCase> {};

TEST_P(SettingKindTest, KeepsItsKindAndValueAcrossRuns) {
    Values().Insert("key", GetParam().value);
    Restart(root);
    const auto read = Values().Lookup("key");
    ASSERT_TRUE(read.has_value());
    // The variant index tells kinds apart that hold the same number, such as UInt8 and Int32. For
    // NaN it is the only check that can hold.
    EXPECT_EQ(read->index(), GetParam().value.index());
    // Checked by itself so that the test does not depend on whether DateTime equality takes the
    // kind into account.
    if (const auto* d = std::get_if<DateTime>(&*read)) {
        EXPECT_EQ(d->Kind(), std::get<DateTime>(GetParam().value).Kind());
    }
    // NaN is unequal to itself, so the comparison below would fail even after a perfect round
    // trip.
    if (const auto* f = std::get_if<double>(&*read); f && std::isnan(*f)) return;
    EXPECT_EQ(*read, GetParam().value);
}

// The rows favour values that a text format loses easily: integer limits, the smallest positive
// double, fractions without an exact binary form, and the text "12", which must not return as a
// number. The explicit length in Text keeps the embedded zero: the literal has 32 characters, so
// 33 takes in its closing zero as well.
INSTANTIATE_TEST_SUITE_P(
    Table, SettingKindTest,
    ::testing::Values(KindCase{"Text", std::string("two\nlines with blanks and \0 zero", 33)},
                      KindCase{"EmptyText", std::string()}, KindCase{"Digits", std::string("12")}, KindCase{"True", true},
                      KindCase{"False", false}, KindCase{"UInt8", std::uint8_t{255}}, KindCase{"Int16", std::int16_t{-32768}},
                      KindCase{"UInt16", std::uint16_t{65535}}, KindCase{"Int32", std::int32_t{INT32_MIN}},
                      KindCase{"UInt32", std::uint32_t{UINT32_MAX}}, KindCase{"Int64", std::int64_t{INT64_MIN}},
                      KindCase{"UInt64", std::uint64_t{UINT64_MAX}}, KindCase{"Single", 0.1f}, KindCase{"Double", 0.1},
                      KindCase{"Tiny", 4.9406564584124654e-324}, KindCase{"NaN", std::nan("")}, KindCase{"Char16", u'\u00e9'},
                      KindCase{"LocalDate", DateTime(2024, 1, 5, 15, 4, 9, DateTimeKind::Local)},
                      KindCase{"UtcDate", DateTime(DateTime::MaxTicks, DateTimeKind::Utc)},
                      KindCase{"Span", TimeSpan(-123456789)}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(StorageTest, SettingsMapOperationsPersist) {
    auto& values = Values();
    EXPECT_FALSE(values.HasKey("open"));
    EXPECT_FALSE(values.Lookup("open").has_value());
    // Insert tells whether it replaced a value: false for the new key, then true when 2 takes the
    // place of 1.
    EXPECT_FALSE(values.Insert("open", 1));
    EXPECT_TRUE(values.Insert("open", 2));
    EXPECT_FALSE(values.Insert("Open", std::string("case matters")));
    // A line end inside a key must not be taken for the end of an entry when the file is read.
    EXPECT_FALSE(values.Insert("key with\nline end", true));
    // The keys "open", "Open" and the one with a line end make three, as the second insert of
    // "open" only replaced a value.
    EXPECT_EQ(values.Size(), 3u);
    EXPECT_FALSE(values.Remove("absent"));
    EXPECT_TRUE(values.Remove("Open"));

    Restart(root);
    EXPECT_EQ(Values().Lookup("open"), SettingValue(std::int32_t{2}));
    EXPECT_EQ(Values().Lookup("key with\nline end"), SettingValue(true));
    EXPECT_FALSE(Values().HasKey("Open"));
    Values().Clear();
    // Clearing an already empty store has to be accepted too.
    Values().Clear();
    Restart(root);
    EXPECT_EQ(Values().Size(), 0u);
}

TEST_F(StorageTest, SettingsLiveBesideTheLocalFolderNotInIt) {
    Values().Insert("AppVersion", std::string("1.2.3.4"));
    // The insert has already reached the disk without any save call, yet a listing of the local
    // folder stays empty.
    EXPECT_EQ(local->GetFilesAsync().Get().size(), 0u);
    EXPECT_TRUE(std::filesystem::exists(root / "Settings" / "settings.dat"));
}

struct BoxCase {
    const char* name;
    std::any boxed;
    SettingValue expected;
};

class BoxedValueTest : public ::testing::TestWithParam<BoxCase> {};

TEST_P(BoxedValueTest, BecomesTheMatchingKind) {
    const SettingValue value = ToSettingValue(GetParam().boxed);
    EXPECT_EQ(value.index(), GetParam().expected.index());
    EXPECT_EQ(value, GetParam().expected);
}

// A boxed literal holds a const char pointer, not a std::string, and still has to become text.
// LongLong is a row of its own because std::any matches exact types, and on 64-bit Linux
// std::int64_t is usually long, not long long.
INSTANTIATE_TEST_SUITE_P(
    Table, BoxedValueTest,
    ::testing::Values(BoxCase{"Int", std::any(5), std::int32_t{5}}, BoxCase{"Literal", std::any("text"), std::string("text")},
                      BoxCase{"String", std::any(std::string("s")), std::string("s")}, BoxCase{"Bool", std::any(true), true},
                      BoxCase{"LongLong", std::any(7LL), std::int64_t{7}}, BoxCase{"Double", std::any(2.5), 2.5}),
    [](const auto& p) { return std::string(p.param.name); });

// Refusal covers an empty box and a plain char as well as class types: a char is not quietly
// stored as a number or as text.
TEST(BoxedValue, UnsupportedKindsAreRefused) {
    struct Record {
        int x;
    };
    EXPECT_THROW(ToSettingValue(std::any(std::vector<int>{1})), NotSupportedException);
    EXPECT_THROW(ToSettingValue(std::any(Record{1})), NotSupportedException);
    EXPECT_THROW(ToSettingValue(std::any()), NotSupportedException);
    EXPECT_THROW(ToSettingValue(std::any('c')), NotSupportedException);
}

TEST_F(StorageTest, ADamagedSettingsFileKeepsWhatCanBeReadAndIsSetAside) {
    Values().Insert("a", 1);
    Values().Insert("b", std::string("two"));
    const auto file = root / "Settings" / "settings.dat";
    // The tail imitates an entry, written as kind, key length, key, value length and value, but it
    // claims 99999999999 bytes where only a few follow. The reader has to reject that length
    // without giving up the entries before it.
    WriteRaw(file, ReadRaw(file) + "i32 1 c 99999999999 garbage");
    const std::string damaged = ReadRaw(file);
    Restart(root);
    EXPECT_EQ(Values().Lookup("a"), SettingValue(std::int32_t{1}));
    EXPECT_EQ(Values().Lookup("b"), SettingValue(std::string("two")));
    EXPECT_FALSE(Values().HasKey("c"));
    auto aside = file;
    aside += ".damaged";
    EXPECT_EQ(ReadRaw(aside), damaged);
    // A later change writes a new settings file and must leave the copy set aside as it was.
    Values().Insert("d", 4);
    EXPECT_EQ(ReadRaw(aside), damaged);
}

// Damage at several places of a file holding a, b and c: every entry that is whole stays.
struct DamageCase {
    const char* name;
    std::string (*damage)(const std::string& intact);
    // Keys that must survive; a key of the test that is not listed here must be absent afterwards.
    std::vector<std::string> kept;
};

// If the searched text is missing, find gives npos and replace throws std::out_of_range. A changed
// file format therefore fails the test instead of leaving the file undamaged.
std::string Replace(std::string text, const std::string& from, const std::string& to) {
    return text.replace(text.find(from), from.size(), to);
}

class SettingsDamageTest : public StorageTest, public ::testing::WithParamInterface<DamageCase> {};

TEST_P(SettingsDamageTest, KeepsEveryIntactEntry) {
    Values().Insert("a", 1);
    Values().Insert("b", std::string("two\nlines"));
    Values().Insert("c", 3.5);
    const auto file = root / "Settings" / "settings.dat";
    const std::string damaged = GetParam().damage(ReadRaw(file));
    WriteRaw(file, damaged);
    Restart(root);
    const std::map<std::string, SettingValue> all = {{"a", std::int32_t{1}}, {"b", std::string("two\nlines")}, {"c", 3.5}};
    for (const auto& [key, value] : all) {
        // A damaged entry must be gone altogether; coming back with a wrong value would be a
        // failure too.
        const bool kept = std::find(GetParam().kept.begin(), GetParam().kept.end(), key) != GetParam().kept.end();
        if (kept) EXPECT_EQ(Values().Lookup(key), value) << key;
        else EXPECT_FALSE(Values().HasKey(key)) << key;
    }
    auto aside = file;
    aside += ".damaged";
    EXPECT_EQ(ReadRaw(aside), damaged);
}

// FirstEntry swaps the value 1 for x at the same length, so only reading the number fails.
// MiddleEntryLength claims 99 bytes for the 9 of "two\nlines", so the reader cannot use that
// length to find c and has to pick up the next entry in another way. TornTail cuts three bytes off
// the end, which costs only c, the last entry. Header and GarbageBetween harm no entry, so all
// three stay, but the file still counts as damaged and is set aside.
INSTANTIATE_TEST_SUITE_P(
    Table, SettingsDamageTest,
    ::testing::Values(
        DamageCase{"FirstEntry", [](const std::string& text) { return Replace(text, "i32 1 a 1 1", "i32 1 a 1 x"); }, {"b", "c"}},
        DamageCase{"MiddleEntryLength", [](const std::string& text) { return Replace(text, "s 1 b 9", "s 1 b 99"); }, {"a", "c"}},
        DamageCase{"Header", [](const std::string& text) { return Replace(text, "settings 1", "settings?"); }, {"a", "b", "c"}},
        DamageCase{"TornTail", [](const std::string& text) { return text.substr(0, text.size() - 3); }, {"a", "b"}},
        DamageCase{"GarbageBetween",
                   [](const std::string& text) { return Replace(text, "s 1 b", "\x01\xff junk\ns 1 b"); },
                   {"a", "b", "c"}}),
    [](const auto& param) { return std::string(param.param.name); });

TEST_F(StorageTest, EachDamagedFileIsKeptUnderANameOfItsOwn) {
    const auto file = root / "Settings" / "settings.dat";
    Values().Insert("a", 1);
    WriteRaw(file, ReadRaw(file) + "first damage");
    Restart(root);
    // This insert writes settings.dat anew with the rescued a and the new b. The second damage
    // thus hits a different file, and its copy must not overwrite the first, hence the suffix
    // ".damaged.2".
    Values().Insert("b", 2);
    WriteRaw(file, ReadRaw(file) + "second damage");
    Restart(root);
    EXPECT_EQ(Values().Lookup("a"), SettingValue(std::int32_t{1}));
    EXPECT_EQ(Values().Lookup("b"), SettingValue(std::int32_t{2}));
    auto first = file, second = file;
    first += ".damaged";
    second += ".damaged.2";
    EXPECT_TRUE(ReadRaw(first).ends_with("first damage"));
    EXPECT_TRUE(ReadRaw(second).ends_with("second damage"));
}

// What stands in the settings file's place is refused at start: the store starts empty with one line saying
// so, the thing is moved aside untouched, and changes are written as usual.
struct RefusedCase {
    const char* name;
    void (*make)(const std::filesystem::path& file);
    const char* reason;
};

class RefusedSettingsTest : public StorageTest, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(RefusedSettingsTest, StartsEmptyAndKeepsItAside) {
    const auto file = root / "Settings" / "settings.dat";
    // Nothing has been stored yet, so the folder has to be made by hand before something can be
    // put in the file's place.
    std::filesystem::create_directories(file.parent_path());
    GetParam().make(file);
    // symlink_status looks at the link itself; status would follow it and report the device behind
    // it.
    const auto kind = std::filesystem::symlink_status(file).type();
    ::testing::internal::CaptureStderr();
    Restart(root);
    // The first access lies inside the capture as well, so the message is caught whether loading
    // happens in Restart or here.
    EXPECT_EQ(Values().Size(), 0u);
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find(GetParam().reason), std::string::npos) << said;
    EXPECT_NE(said.find("starting with empty settings"), std::string::npos) << said;
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    auto aside = file;
    aside += ".damaged";
    EXPECT_EQ(std::filesystem::symlink_status(aside).type(), kind);
    Values().Insert("after", 1);
    // A second start shows that the change was written as usual and that the thing set aside was
    // neither replaced nor followed.
    Restart(root);
    EXPECT_EQ(Values().Lookup("after"), SettingValue(std::int32_t{1}));
    EXPECT_EQ(std::filesystem::symlink_status(aside).type(), kind);
}

// The type must be known before any reading: opening a fifo for reading normally waits for a
// writer, and /dev/zero never ends.
INSTANTIATE_TEST_SUITE_P(
    Table, RefusedSettingsTest,
    ::testing::Values(RefusedCase{"Fifo", [](const std::filesystem::path& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); },
                                  "is not a regular file"},
                      RefusedCase{"Directory", [](const std::filesystem::path& path) { std::filesystem::create_directory(path); },
                                  "is not a regular file"},
                      RefusedCase{"LinkToADevice",
                                  [](const std::filesystem::path& path) { std::filesystem::create_symlink("/dev/zero", path); },
                                  "is not a regular file"},
                      RefusedCase{"TooLarge",
                                  [](const std::filesystem::path& path) {
                                      // The header is valid, so size alone can be the reason for
                                      // refusal. Growing the file to one byte above MaxFileBytes
                                      // tests the limit without writing all that data.
                                      std::ofstream(path, std::ios::binary) << "quillora-settings 1\n";
                                      std::filesystem::resize_file(path, ApplicationDataContainerSettings::MaxFileBytes + 1);
                                  },
                                  "is larger than 16 MiB"}),
    [](const auto& param) { return std::string(param.param.name); });

TEST_F(StorageTest, AChangeThatCannotBeWrittenIsNotKept) {
    Values().Insert("kept", 1);
    std::filesystem::remove_all(root / "Settings");
    // A plain file in place of the folder stops writing even for a privileged user, whom removed
    // permissions would not hold back.
    WriteRaw(root / "Settings", "a file where the folder was");
    EXPECT_THROW(Values().Insert("lost", 2), IOException);
    EXPECT_THROW(Values().Remove("kept"), IOException);
    // Memory has to match the disk after a failed write: the insert leaves no new key and the
    // remove leaves the old one.
    EXPECT_FALSE(Values().HasKey("lost"));
    EXPECT_EQ(Values().Lookup("kept"), SettingValue(std::int32_t{1}));
}

// A child process writes settings as fast as it can and is killed at a random moment; what it leaves must
// read back whole and be a state that really existed.
TEST_F(StorageTest, SettingsSurviveAKillAtAnyMoment) {
    for (int round = 0; round < 12; ++round) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // The child opens the store for itself and then loops without end, so it never returns
            // into the test runner and only the kill ends it.
            ApplicationData::SetDataRoot(root);
            auto& values = Values();
            for (std::int32_t i = 0;; ++i) {
                values.Insert("counter", i);
                // The padding makes each write longer, which raises the chance that the kill lands
                // in the middle of one.
                values.Insert("echo", std::to_string(i) + std::string(5000, 'x'));
            }
        }
        // Waits grow from 5 ms in round 0 to 82 ms in round 11, so the kills fall at different
        // stages of the writing.
        std::this_thread::sleep_for(std::chrono::milliseconds(5 + round * 7));
        ::kill(child, SIGKILL);
        // Waiting for the child makes sure that it has really ended before the file is read, and
        // it leaves no zombie behind.
        int status = 0;
        ::waitpid(child, &status, 0);

        Restart(root);
        const auto counter = Values().Lookup("counter");
        const auto echo = Values().Lookup("echo");
        auto aside = root / "Settings" / "settings.dat";
        aside += ".damaged";
        // A file set aside would mean that the reader met a half-written one, so its absence is
        // the main proof.
        ASSERT_FALSE(std::filesystem::exists(aside));
        if (!counter) continue;  // killed before the first write
        const std::int32_t n = std::get<std::int32_t>(*counter);
        if (!echo) {
            EXPECT_EQ(n, 0);  // killed between the first two writes
            std::filesystem::remove_all(root / "Settings");
            continue;
        }
        const std::string text = std::get<std::string>(*echo);
        // The counter is written before the echo, so a kill between the two leaves them one step
        // apart: counter 7 with an echo starting with 7 or 6 is a real state, any other pair is
        // not.
        const bool consistent =
            text == std::to_string(n) + std::string(5000, 'x') || text == std::to_string(n - 1) + std::string(5000, 'x');
        EXPECT_TRUE(consistent) << "counter " << n << " echo " << text.substr(0, 12);
        std::filesystem::remove_all(root / "Settings");
    }
}

struct RootCase {
    const char* name;
    const char* dataRootVariable;
    const char* xdgData;
    const char* xdgCache;
    std::string local;  // relative to the test's root ("H" = the home folder)
    std::string temporary;
};

class DataRootTest : public StorageTest, public ::testing::WithParamInterface<RootCase> {
protected:
    // A leading '~' becomes the test's root: with base /tmp/t, "~/data" turns into /tmp/t/data.
    // Null removes the variable, and other text is set unchanged, so "data" stays relative and ""
    // gives a variable that is set but empty.
    void SetEnv(const char* name, const char* value, const std::string& base) {
        // The old value is copied into a string before the change, as setenv and unsetenv may
        // invalidate what getenv returned. Set each name once per test: values go back in the
        // order saved, so a second record would win.
        saved.emplace_back(name, std::getenv(name) ? std::optional<std::string>(std::getenv(name)) : std::nullopt);
        if (value) {
            const std::string text = value[0] == '~' ? base + (value + 1) : value;
            ::setenv(name, text.c_str(), 1);
        } else {
            ::unsetenv(name);
        }
    }
    void TearDown() override {
        for (auto& [name, value] : saved) value ? ::setenv(name, value->c_str(), 1) : ::unsetenv(name);
        StorageTest::TearDown();
    }
    std::vector<std::pair<const char*, std::optional<std::string>>> saved;
};

TEST_P(DataRootTest, PlacesTheFolders) {
    const RootCase& c = GetParam();
    const std::string base = root.string();
    SetEnv("HOME", "~/home", base);
    SetEnv("QUILLORA_DATA_ROOT", c.dataRootVariable, base);
    SetEnv("XDG_DATA_HOME", c.xdgData, base);
    SetEnv("XDG_CACHE_HOME", c.xdgCache, base);
    // An empty path drops the root set by code and lets the environment decide, so the variables
    // have to be in place first.
    ApplicationData::SetDataRoot({});
    auto data = ApplicationData::Current();
    EXPECT_EQ(data->LocalFolder()->Path(), base + c.local);
    EXPECT_EQ(data->TemporaryFolder()->Path(), base + c.temporary);
    EXPECT_TRUE(std::filesystem::is_directory(base + c.local));
    EXPECT_TRUE(std::filesystem::is_directory(base + c.temporary));
}

// The Variable row sets everything at once to show that QUILLORA_DATA_ROOT wins for both folders.
// Otherwise local data follows XDG_DATA_HOME and temporary data XDG_CACHE_HOME, each falling back
// to a folder under HOME when its variable is unset, empty or relative.
INSTANTIATE_TEST_SUITE_P(
    Table, DataRootTest,
    ::testing::Values(
        RootCase{"Variable", "~/override", "~/data", "~/cache", "/override/LocalState", "/override/TempState"},
        RootCase{"Xdg", nullptr, "~/data", "~/cache", "/data/quillora/LocalState", "/cache/quillora"},
        RootCase{"XdgDefaults", nullptr, nullptr, nullptr, "/home/.local/share/quillora/LocalState", "/home/.cache/quillora"},
        RootCase{"RelativeXdgIgnored", nullptr, "data", "", "/home/.local/share/quillora/LocalState", "/home/.cache/quillora"}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(StorageTest, SetDataRootWinsOverTheEnvironmentAndGivesANewInstance) {
    // Holding the old instance keeps its address in use, so the comparison with the new one below
    // cannot match by chance.
    const auto before = ApplicationData::Current();
    ::setenv("QUILLORA_DATA_ROOT", (root / "fromEnv").c_str(), 1);
    // Environment and code name different folders, so the resulting path shows which of them was
    // used.
    ApplicationData::SetDataRoot(root / "fromCode");
    const auto after = ApplicationData::Current();
    ::unsetenv("QUILLORA_DATA_ROOT");
    EXPECT_NE(before, after);
    EXPECT_EQ(after->LocalFolder()->Path(), (root / "fromCode" / "LocalState").string());
    EXPECT_EQ(ApplicationData::Current(), after);
}

}  // namespace

/*
 * Keeps typed settings in memory and mirrors them in one text file. The constructor loads the
 * file: its text goes through ParseSettings into _values, and SetAside renames an unusable or
 * damaged file out of the way. Insert, Remove and Clear hand the new content to Save and touch
 * _values only once Save has returned. They and the lookups hold _mutex throughout; Load takes no
 * lock, as it runs only in the constructor, before another thread can have the object.
 */
#include "platform/storage/ApplicationDataContainer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>

#include "platform/core/Exceptions.h"
#include "platform/storage/StorageDetail.h"

namespace Platform::Storage {

namespace {

// Changing this line makes ParseSettings treat existing files as damaged, though it still reads
// their entries.
constexpr std::string_view Header = "quillora-settings 1\n";

// One tag per kind, in the order of the variant's alternatives.
constexpr const char* Tags[] = {"s", "b", "u8", "i16", "u16", "i32", "u32", "i64", "u64", "f32", "f64", "c16", "dt", "ts"};
// This checks the count only. The order has to be kept by hand, since AppendEntry picks the tag by
// variant index; a renamed tag makes entries stored under the old one unreadable.
static_assert(std::size(Tags) == std::variant_size_v<SettingValue>);

// Gives the shortest text that std::from_chars turns back into the same value, whatever the
// locale. 64 characters are more than any type used here needs.
template <class T>
std::string Number(T value) {
    char text[64];
    const auto result = std::to_chars(text, text + sizeof text, value);
    return std::string(text, result.ptr);
}

// A char16_t is stored as its code unit number, so u'A' becomes "65"; a DateTime of 100 ticks and
// kind 1 becomes "100:1".
std::string ValueText(const SettingValue& value) {
    return std::visit(
        [](const auto& v) -> std::string {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, std::string>) return v;
            else if constexpr (std::is_same_v<T, bool>) return v ? "1" : "0";
            else if constexpr (std::is_same_v<T, char16_t>) return Number(static_cast<std::uint32_t>(v));
            else if constexpr (std::is_same_v<T, DateTime>) return Number(v.Ticks()) + ":" + Number(static_cast<int>(v.Kind()));
            else if constexpr (std::is_same_v<T, TimeSpan>) return Number(v.Ticks());
            else return Number(v);
        },
        value);
}

// Succeeds only when the number uses up the whole text and fits T: for a std::uint8_t "200" is
// read, while "300", "20x" and an empty text are refused. After a failure out may be unset.
template <class T>
bool ParseNumber(std::string_view text, T& out) {
    const auto result = std::from_chars(text.data(), text.data() + text.size(), out);
    return result.ec == std::errc() && result.ptr == text.data() + text.size();
}

template <std::size_t I = 0>
std::optional<SettingValue> ParseValue(std::string_view tag, std::string_view text) {
    if constexpr (I == std::variant_size_v<SettingValue>) {
        return std::nullopt;
    } else {
        if (tag != Tags[I]) return ParseValue<I + 1>(tag, text);
        using T = std::variant_alternative_t<I, SettingValue>;
        if constexpr (std::is_same_v<T, std::string>) {
            return SettingValue(std::in_place_index<I>, std::string(text));
        } else if constexpr (std::is_same_v<T, bool>) {
            if (text != "0" && text != "1") return std::nullopt;
            return SettingValue(std::in_place_index<I>, text == "1");
        } else if constexpr (std::is_same_v<T, char16_t>) {
            std::uint16_t unit;
            if (!ParseNumber(text, unit)) return std::nullopt;
            return SettingValue(std::in_place_index<I>, static_cast<char16_t>(unit));
        } else if constexpr (std::is_same_v<T, DateTime>) {
            const auto colon = text.find(':');
            std::int64_t ticks;
            int kind;
            // The order of the tests matters: ticks and kind hold values only after both parses
            // succeeded, and the ranges are checked before the DateTime is built. "100" and
            // "100:3" are both refused.
            if (colon == std::string_view::npos || !ParseNumber(text.substr(0, colon), ticks) ||
                !ParseNumber(text.substr(colon + 1), kind) || ticks < DateTime::MinTicks || ticks > DateTime::MaxTicks ||
                kind < 0 || kind > 2)
                return std::nullopt;
            return SettingValue(std::in_place_index<I>, DateTime(ticks, static_cast<DateTimeKind>(kind)));
        } else if constexpr (std::is_same_v<T, TimeSpan>) {
            std::int64_t ticks;
            if (!ParseNumber(text, ticks)) return std::nullopt;
            return SettingValue(std::in_place_index<I>, TimeSpan(ticks));
        } else {
            T number;
            if (!ParseNumber(text, number)) return std::nullopt;
            return SettingValue(std::in_place_index<I>, number);
        }
    }
}

// An entry: tag, key length, key, value length, value, each after one blank, then a line feed. The lengths make
// any byte in a key or a text safe.
void AppendEntry(std::string& out, const std::string& key, const SettingValue& value) {
    // A std::int32_t 42 under the key "a b" becomes "i32 3 a b 2 42" and a line feed. The lengths
    // count bytes, as Counted expects.
    const std::string text = ValueText(value);
    out += Tags[value.index()];
    out += ' ' + std::to_string(key.size()) + ' ' + key;
    out += ' ' + std::to_string(text.size()) + ' ' + text + '\n';
}

std::size_t NextLine(std::string_view text, std::size_t from) {
    const auto feed = text.find('\n', from);
    return feed == std::string_view::npos ? text.size() : feed + 1;
}

// A cursor over text that must outlive it and the views it hands out. A failed read may leave it
// inside an entry, so ParseSettings uses a new Reader for each attempt.
class Reader {
public:
    Reader(std::string_view text, std::size_t pos) : _text(text), _pos(pos) {}
    std::size_t Position() const { return _pos; }
    std::optional<std::string_view> Token() {
        const auto blank = _text.find(' ', _pos);
        if (blank == std::string_view::npos) return std::nullopt;
        auto token = _text.substr(_pos, blank - _pos);
        _pos = blank + 1;
        return token;
    }
    std::optional<std::string_view> Counted(char terminator) {
        const auto lengthText = Token();
        std::size_t length;
        // Token() leaves _pos at most at the end of the text, so the subtraction cannot wrap.
        // Equality is refused because the terminator needs a byte too: with three bytes left, a
        // length of 2 passes and 3 does not.
        if (!lengthText || !ParseNumber(*lengthText, length) || length >= _text.size() - _pos) return std::nullopt;
        if (_text[_pos + length] != terminator) return std::nullopt;
        auto bytes = _text.substr(_pos, length);
        _pos += length + 1;
        return bytes;
    }

private:
    std::string_view _text;
    std::size_t _pos = 0;
};

std::optional<std::pair<std::string_view, SettingValue>> ReadEntry(Reader& entries) {
    const auto tag = entries.Token();
    const auto key = tag ? entries.Counted(' ') : std::nullopt;
    const auto valueText = key ? entries.Counted('\n') : std::nullopt;
    auto value = valueText ? ParseValue(*tag, *valueText) : std::nullopt;
    if (!value) return std::nullopt;
    return std::pair{*key, std::move(*value)};
}

}  // namespace

std::map<std::string, SettingValue> ParseSettings(std::string_view text, bool& intact) {
    std::map<std::string, SettingValue> values;
    intact = text.starts_with(Header);
    // Past a damaged stretch, reading goes on at the next line that holds a whole entry.
    std::size_t pos = intact ? Header.size() : NextLine(text, 0);
    // Each round moves pos past a whole entry or past the next line feed, so the loop ends on any
    // input. With a first line "junk" and a second line "i32 1 a 1 5", pos starts at 5 and a = 5
    // is read, with intact false.
    while (pos < text.size()) {
        Reader entries(text, pos);
        if (auto entry = ReadEntry(entries)) {
            values.insert_or_assign(std::string(entry->first), std::move(entry->second));
            pos = entries.Position();
        } else {
            intact = false;
            pos = NextLine(text, pos);
        }
    }
    return values;
}

// Matches the exact boxed type, so a value is not converted to a neighbouring number kind. An
// empty std::any matches nothing and ends in the exception.
SettingValue ToSettingValue(const std::any& value) {
    SettingValue result;
    bool found = false;
    auto tryType = [&]<class T>(std::in_place_type_t<T>) {
        if (!found && value.type() == typeid(T)) {
            result = std::any_cast<T>(value);
            found = true;
        }
    };
    std::apply(
        [&](auto... types) { (tryType(types), ...); },
        std::tuple<std::in_place_type_t<std::string>, std::in_place_type_t<bool>, std::in_place_type_t<std::uint8_t>,
                   std::in_place_type_t<std::int16_t>, std::in_place_type_t<std::uint16_t>, std::in_place_type_t<std::int32_t>,
                   std::in_place_type_t<std::uint32_t>, std::in_place_type_t<std::int64_t>, std::in_place_type_t<std::uint64_t>,
                   std::in_place_type_t<float>, std::in_place_type_t<double>, std::in_place_type_t<char16_t>,
                   std::in_place_type_t<DateTime>, std::in_place_type_t<TimeSpan>>{});
    if (found) return result;
    if (value.type() == typeid(const char*)) return std::string(std::any_cast<const char*>(value));
    if (value.type() == typeid(char*)) return std::string(std::any_cast<char*>(value));
    // Where std::int64_t is long, as on 64-bit Linux, long long is a distinct type that the exact
    // match above misses.
    if (value.type() == typeid(long long)) return static_cast<std::int64_t>(std::any_cast<long long>(value));
    if (value.type() == typeid(unsigned long long)) return static_cast<std::uint64_t>(std::any_cast<unsigned long long>(value));
    throw NotSupportedException("Data of this type is not supported.");
}

ApplicationDataContainerSettings::ApplicationDataContainerSettings(std::filesystem::path file) : _file(std::move(file)) {
    Load();
}

void ApplicationDataContainerSettings::Load() {
    Detail::FileDescriptor fd;
    for (;;) {
        // Non-blocking, so that a FIFO in the file's place cannot hold up the start.
        fd = Detail::FileDescriptor(::open(_file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
        if (fd.Get() >= 0 || errno != EINTR) break;
    }
    if (fd.Get() < 0) {
        // A missing file is the normal first run: the settings start empty and nothing is
        // reported.
        if (errno != ENOENT && errno != ENOTDIR) SetAside("cannot be read (" + std::string(std::strerror(errno)) + ")");
        return;
    }
    struct stat info {};
    if (::fstat(fd.Get(), &info) != 0 || !S_ISREG(info.st_mode)) {
        SetAside("is not a regular file");
        return;
    }
    if (static_cast<std::uint64_t>(info.st_size) > MaxFileBytes) {
        SetAside("is larger than " + std::to_string(MaxFileBytes >> 20) + " MiB");
        return;
    }
    std::string text;
    bool complete = false;
    try {
        complete = Detail::ReadAtMost(fd.Get(), MaxFileBytes, text, "settings");
    } catch (const Exception& e) {
        SetAside(std::string("cannot be read (") + e.what() + ")");
        return;
    }
    if (!complete) {
        // It grew past the bound while being read.
        SetAside("is larger than " + std::to_string(MaxFileBytes >> 20) + " MiB");
        return;
    }
    // From here complete holds the intact result. _values is filled before SetAside runs, because
    // its message depends on whether _values is empty.
    _values = ParseSettings(text, complete);
    // A damaged file is kept aside rather than overwritten by the next change; every intact entry stays.
    if (!complete) SetAside("is damaged; its intact entries are kept");
}

void ApplicationDataContainerSettings::SetAside(const std::string& reason) {
    auto aside = _file;
    aside += ".damaged";
    bool moved = false;
    // For settings.dat the names tried are settings.dat.damaged, settings.dat.damaged.2 and so on.
    // Only a taken name leads to the next one; any other error ends the search.
    for (int n = 1; n <= Detail::MaxUniqueCandidates && !moved; ++n) {
        auto candidate = aside;
        if (n > 1) candidate += "." + std::to_string(n);
        // Never over an earlier copy: each damaged file keeps a name of its own.
        if (::renameat2(AT_FDCWD, _file.c_str(), AT_FDCWD, candidate.c_str(), RENAME_NOREPLACE) == 0) {
            aside = candidate;
            moved = true;
        } else if (errno != EEXIST) {
            break;
        }
    }
    std::string message = "quillora: the settings file " + _file.string() + " " + reason;
    message += moved ? "; it is kept as " + aside.string() : "; it could not be moved aside";
    if (_values.empty()) message += "; starting with empty settings";
    std::fprintf(stderr, "%s\n", message.c_str());
}

std::string WriteSettings(const std::map<std::string, SettingValue>& values) {
    std::string out(Header);
    for (const auto& [key, value] : values) AppendEntry(out, key, value);
    return out;
}

// Writes the whole map. Callers hold _mutex, so two saves of one object cannot overtake each other
// and leave the older map on disk.
void ApplicationDataContainerSettings::Save(const std::map<std::string, SettingValue>& values) const {
    const std::string out = WriteSettings(values);

    // The process id and a counter shared by all instances give each save its own staging file,
    // such as settings.dat.new-4711-0. It lies in the same folder because rename works only within
    // one file system.
    static std::atomic<unsigned> counter{0};
    auto staging = _file;
    staging += ".new-" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
    try {
        std::error_code error;
        std::filesystem::create_directories(_file.parent_path(), error);
        if (error) Detail::ThrowForErrno(error.value(), _file.parent_path());
        {
            auto fd = Detail::OpenFile(staging, O_WRONLY | O_CREAT | O_TRUNC, 0600);
            Detail::WriteAll(fd.Get(), out.data(), out.size(), staging);
            // The content must reach the disk before the rename, or a crash could leave an empty
            // or partial file under the final name.
            if (::fsync(fd.Get()) != 0) Detail::ThrowForErrno(errno, staging);
        }
        if (::rename(staging.c_str(), _file.c_str()) != 0) Detail::ThrowForErrno(errno, _file);
    } catch (const Exception& e) {
        ::unlink(staging.c_str());
        throw IOException(std::string("The settings could not be saved: ") + e.what());
    }
    // The rename itself reaches the disk with the folder's entry.
    Detail::FileDescriptor folder(::open(_file.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder.Get() >= 0) ::fsync(folder.Get());
}

bool ApplicationDataContainerSettings::HasKey(const std::string& key) const {
    std::lock_guard lock(_mutex);
    return _values.contains(key);
}

std::optional<SettingValue> ApplicationDataContainerSettings::Lookup(const std::string& key) const {
    std::lock_guard lock(_mutex);
    const auto it = _values.find(key);
    if (it == _values.end()) return std::nullopt;
    return it->second;
}

bool ApplicationDataContainerSettings::Insert(const std::string& key, SettingValue value) {
    std::lock_guard lock(_mutex);
    // The change is made on a copy, so if Save throws, _values still holds the earlier content.
    auto next = _values;
    const bool replaced = next.contains(key);
    next[key] = std::move(value);
    Save(next);
    _values = std::move(next);
    return replaced;
}

bool ApplicationDataContainerSettings::Remove(const std::string& key) {
    std::lock_guard lock(_mutex);
    // An absent key returns here, so nothing is written.
    if (!_values.contains(key)) return false;
    auto next = _values;
    next.erase(key);
    Save(next);
    _values = std::move(next);
    return true;
}

void ApplicationDataContainerSettings::Clear() {
    std::lock_guard lock(_mutex);
    if (_values.empty()) return;
    Save({});
    _values.clear();
}

std::size_t ApplicationDataContainerSettings::Size() const {
    std::lock_guard lock(_mutex);
    return _values.size();
}

}  // namespace Platform::Storage

/*
 * Appends errors and plain notes to one text file, and reads, empties or hands over that file. An
 * error passes from LogAsync through ErrorRecord, which takes its kind and message from ErrorText
 * and cleans each caller's text with ValidUtf8, to a single append. Both LogAsync overloads and
 * ReadRecordAsync swallow their failures, while EraseRecordAsync and GetLogFileAttachementAsync
 * can fail towards the caller.
 */
#include "utility/debug/Logger.h"

#include <cxxabi.h>
#include <cstdlib>
#include <typeinfo>

#include "platform/storage/ApplicationData.h"
#include "platform/storage/FileIO.h"
#include "platform/storage/RandomAccessStreamReference.h"

namespace Halvo::Utils::Debug {

using namespace Platform::Storage;

namespace {

constexpr const char* LogFileName = "error.log";
constexpr const char* LineEnd = "\r\n";

std::string TypeName(const std::type_info* type) {
    if (!type) return "unknown error";
    int status = 0;
    // The returned buffer comes from malloc and belongs to the caller, hence the free below, which
    // accepts null. When demangling fails the raw name is used.
    char* demangled = abi::__cxa_demangle(type->name(), nullptr, nullptr, &status);
    std::string name = status == 0 && demangled ? demangled : type->name();
    std::free(demangled);
    return name;
}

// Bytes that are not UTF-8 become U+FFFD, so that a text with stray bytes still makes a record: the file
// takes UTF-8 only, and would refuse the whole record.
std::string ValidUtf8(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const auto* end = p + text.size();
    while (p < end) {
        const unsigned char c = *p;
        // The lead byte gives the sequence length; 0 marks a byte that cannot start one, such as a
        // stray continuation byte.
        int length = c < 0x80 ? 1 : (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 ? 4 : 0;
        bool valid = length > 0 && end - p >= length;
        char32_t code = length == 1 ? c : length == 2 ? (c & 0x1F) : length == 3 ? (c & 0x0F) : (c & 0x07);
        for (int i = 1; valid && i < length; ++i) {
            valid = (p[i] & 0xC0) == 0x80;
            code = (code << 6) | (p[i] & 0x3F);
        }
        // Indexed by length, the lowest code point that needs that many bytes. It rejects overlong
        // forms: C0 AF decodes to 0x2F, below 0x80.
        static constexpr char32_t Smallest[] = {0, 0, 0x80, 0x800, 0x10000};
        valid = valid && code >= Smallest[length] && code <= 0x10FFFF && !(code >= 0xD800 && code <= 0xDFFF);
        if (valid) {
            out.append(reinterpret_cast<const char*>(p), static_cast<std::size_t>(length));
            p += length;
        } else {
            out += "\xEF\xBF\xBD";
            // Only one byte is skipped, so a good character right after a broken one survives: E2
            // 82 41 gives two U+FFFD and then "A".
            ++p;
        }
    }
    return out;
}

// The error's kind and message: "Platform::FileNotFoundException: The system cannot find the file specified."
std::string ErrorText(const std::exception_ptr& e) {
    try {
        // Needs a non-null pointer; LogAsync returns before building a record when there is no
        // error.
        std::rethrow_exception(e);
    } catch (const std::exception& error) {
        // typeid on the reference gives the thrown object's own type, not std::exception.
        return ValidUtf8(TypeName(&typeid(error)) + ": " + error.what());
    } catch (...) {
        // Reached by thrown objects not derived from std::exception, such as an int. The type can
        // be asked for only while the handler is active, and a null answer becomes "unknown
        // error".
        return ValidUtf8(TypeName(abi::__cxa_current_exception_type()));
    }
}

std::string ErrorRecord(const std::exception_ptr& e, const std::string& className, const std::string& methodName,
                        const std::string& extraStr) {
    std::string record;
    // The line end leads and none closes the record, so each entry starts on a fresh line whatever
    // was appended before it.
    record += LineEnd;
    record += "EXCEPTION:";
    record += ErrorText(e);
    record += LineEnd;
    record += "CLASS:";
    record += ValidUtf8(className);
    record += LineEnd;
    record += "METHOD:";
    record += ValidUtf8(methodName);
    record += LineEnd;
    record += "EXTRA:";
    record += ValidUtf8(extraStr);
    record += LineEnd;
    record += "---------------";
    return record;
}

std::shared_ptr<StorageFolder> LocalFolder() { return ApplicationData::Current()->LocalFolder(); }

}  // namespace

Platform::Async::Task<bool> Logger::LogAsync(std::exception_ptr e, std::string className, std::string methodName,
                                             std::string extraStr) {
    try {
        // The file is opened before the record is built, so even a call without an error leaves a log behind.
        auto file = co_await LocalFolder()->CreateFileAsync(LogFileName, CreationCollisionOption::OpenIfExists);
        if (!e) co_return false;
        co_await FileIO::AppendTextAsync(*file, ErrorRecord(e, className, methodName, extraStr));
        co_return true;
    } catch (...) {
    }
    co_return false;
}

Platform::Async::Task<bool> Logger::LogAsync(std::optional<std::string> info) {
    try {
        auto file = co_await LocalFolder()->CreateFileAsync(LogFileName, CreationCollisionOption::OpenIfExists);
        co_await FileIO::AppendTextAsync(*file, LineEnd + ValidUtf8(info.value_or("")));
        co_return true;
    } catch (...) {
    }
    co_return false;
}

Platform::Async::Task<std::string> Logger::ReadRecordAsync() {
    try {
        auto file = co_await LocalFolder()->GetFileAsync(LogFileName);
        if (!file) co_return std::string();
        co_return co_await FileIO::ReadTextAsync(*file, UnicodeEncoding::Utf8);
    } catch (...) {
    }
    co_return std::string();
}

Platform::Async::Task<void> Logger::EraseRecordAsync() {
    // No log file is nothing to erase. Looked up here rather than through the data helpers, which log
    // their own failures through this class.
    std::shared_ptr<StorageFile> file;
    try {
        file = co_await LocalFolder()->GetFileAsync(LogFileName);
    } catch (...) {
    }
    // Outside the try on purpose: a failed lookup is ignored, but a failed write reaches the
    // awaiting caller.
    if (file) co_await FileIO::WriteTextAsync(*file, "");
}

Platform::Async::Task<std::shared_ptr<Platform::ApplicationModel::Email::EmailAttachment>> Logger::GetLogFileAttachementAsync() {
    auto folder = LocalFolder();
    auto file = co_await folder->GetFileAsync(LogFileName);
    // The log still holds this name in the same folder, so the copy needs a generated one. Copying
    // comes before deleting, so a failed copy leaves the log in place.
    auto copy = co_await file->CopyAsync(*folder, LogFileName, NameCollisionOption::GenerateUniqueName);
    // The next LogAsync call creates a new, empty log, since it opens the file with OpenIfExists.
    co_await file->DeleteAsync(StorageDeleteOption::PermanentDelete);
    auto attachment = std::make_shared<Platform::ApplicationModel::Email::EmailAttachment>();
    attachment->FileName("ErrorLog.log");
    // The attachment refers to the copy, which is not deleted here because it must outlast this
    // call.
    attachment->Data(Streams::RandomAccessStreamReference::CreateFromFile(copy));
    co_return attachment;
}

}  // namespace Halvo::Utils::Debug

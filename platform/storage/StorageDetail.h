#pragma once

#include <filesystem>
#include <string>
#include <string_view>

// What the storage classes share: name checks, text checks, system errors as platform errors, file handles.
namespace Platform::Storage::Detail {

// A name must stay inside its folder: no separator, no NUL, not "." or "..", not empty, valid UTF-8.
void ValidateName(const std::string& name, const char* paramName);

bool IsValidUtf8(std::string_view text);

[[noreturn]] void ThrowForErrno(int error, const std::filesystem::path& path);

// The n-th candidate of a generated name: n = 1 is the name itself, then "name (2).ext", "name (3).ext"...
// A file's extension starts at its last dot (not a leading one); a folder's name has no extension.
std::string UniqueCandidate(const std::string& name, int n, bool isFile);
constexpr int MaxUniqueCandidates = 10000;

// Closes on destruction.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd = -1) : _fd(fd) {}
    FileDescriptor(FileDescriptor&& other) noexcept : _fd(other.Release()) {}
    FileDescriptor& operator=(FileDescriptor&& other) noexcept;
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    ~FileDescriptor();

    int Get() const { return _fd; }
    int Release() {
        const int fd = _fd;
        _fd = -1;
        return fd;
    }
    void Reset();

private:
    int _fd;
};

// Opens with open(2) flags, retrying on EINTR; a failure raises the platform error for the path.
FileDescriptor OpenFile(const std::filesystem::path& path, int flags, int mode = 0666);
void WriteAll(int fd, const char* data, std::size_t size, const std::filesystem::path& path);
std::string ReadAll(int fd, const std::filesystem::path& path);
// Appends to `out` up to the end, or up to `limit` bytes in all: false when there is more than that.
bool ReadAtMost(int fd, std::size_t limit, std::string& out, const std::filesystem::path& path);

// Creates `path` exclusively; an invalid descriptor when something of that name already exists.
FileDescriptor TryCreateExclusive(const std::filesystem::path& path, int flags);

// Creates a new file in `folder` under `name` or the first free generated variant of it.
struct CreatedFile {
    FileDescriptor fd;
    std::filesystem::path path;
};
CreatedFile CreateUniqueFile(const std::filesystem::path& folder, const std::string& name, int flags);

// Raises FileNotFoundException unless `path` is an existing directory.
void RequireDirectory(const std::filesystem::path& path);

}  // namespace Platform::Storage::Detail

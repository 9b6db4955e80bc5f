/*
 * Wraps the POSIX file calls that the storage classes build on. Open descriptors are handed around
 * in FileDescriptor, failures become exceptions in ThrowForErrno, and opens, reads and writes
 * interrupted by a signal are tried again. CreateUniqueFile joins the naming and the creating
 * parts: it takes names from UniqueCandidate and passes them to TryCreateExclusive until one is
 * free.
 */
#include "platform/storage/StorageDetail.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>
#include <limits>

#include "platform/core/Exceptions.h"

namespace Platform::Storage::Detail {

void ValidateName(const std::string& name, const char* paramName) {
    // The explicit length 3 keeps the NUL in the searched set; without it the view would end
    // before that character.
    const bool invalid = name.empty() || name == "." || name == ".." ||
                         name.find_first_of(std::string_view("/\\\0", 3)) != std::string::npos || !IsValidUtf8(name);
    if (invalid) throw ArgumentException("The filename, directory name, or volume label syntax is incorrect.", paramName);
}

// Decodes one sequence per round and checks the resulting code point. Empty text is valid.
bool IsValidUtf8(std::string_view text) {
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const auto* end = p + text.size();
    while (p < end) {
        const unsigned char c = *p;
        if (c < 0x80) {
            ++p;
            continue;
        }
        int length;
        char32_t code;
        // The high bits of the first byte give the sequence length, the low bits the top of the
        // code. A stray continuation byte matches no branch and is rejected.
        if ((c & 0xE0) == 0xC0) {
            length = 2;
            code = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            length = 3;
            code = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            length = 4;
            code = c & 0x07;
        } else {
            return false;
        }
        // A sequence cut off by the end of the text must fail before its missing bytes are read.
        if (end - p < length) return false;
        for (int i = 1; i < length; ++i) {
            if ((p[i] & 0xC0) != 0x80) return false;
            // Each further byte adds six bits: C3 A9 starts with 3 and becomes (3 << 6) | 0x29 =
            // 0xE9.
            code = (code << 6) | (p[i] & 0x3F);
        }
        // Indexed by length: the smallest code that needs that many bytes. C0 80 decodes to 0,
        // below 0x80, and is refused as overlong.
        static constexpr char32_t Smallest[] = {0, 0, 0x80, 0x800, 0x10000};
        if (code < Smallest[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
        p += length;
    }
    return true;
}

void ThrowForErrno(int error, const std::filesystem::path& path) {
    switch (error) {
    case ENOENT:
    case ENOTDIR: throw FileNotFoundException(path.string());
    case EACCES:
    case EPERM:
    case EROFS:
    // open(2) reports EISDIR when a directory is opened for writing.
    case EISDIR: throw UnauthorizedAccessException();
    case EEXIST:
    case ENOTEMPTY: throw IOException("Cannot create a file when that file already exists.");
    case ENAMETOOLONG: throw IOException("The filename or extension is too long.");
    case ENOSPC: throw IOException("There is not enough space on the disk.");
    default: throw IOException(std::string(std::strerror(error)) + ": " + path.string());
    }
}

std::string UniqueCandidate(const std::string& name, int n, bool isFile) {
    if (n <= 1) return name;
    std::string stem = name;
    std::string extension;
    if (isFile) {
        // For n = 2, "a.tar.gz" becomes "a.tar (2).gz" and ".profile" becomes ".profile (2)".
        const auto dot = name.rfind('.');
        if (dot != std::string::npos && dot != 0) {
            stem = name.substr(0, dot);
            extension = name.substr(dot);
        }
    }
    return stem + " (" + std::to_string(n) + ")" + extension;
}

FileDescriptor& FileDescriptor::operator=(FileDescriptor&& other) noexcept {
    // Without this check a self-move would close the descriptor it should keep.
    if (this != &other) {
        Reset();
        _fd = other.Release();
    }
    return *this;
}

FileDescriptor::~FileDescriptor() { Reset(); }

void FileDescriptor::Reset() {
    if (_fd >= 0) ::close(_fd);
    // Makes a second Reset(), or the destructor after it, do nothing.
    _fd = -1;
}

FileDescriptor OpenFile(const std::filesystem::path& path, int flags, int mode) {
    for (;;) {
        // O_CLOEXEC keeps the descriptor from leaking into programs started with exec.
        const int fd = ::open(path.c_str(), flags | O_CLOEXEC, mode);
        if (fd >= 0) {
            // A directory opened read-only is not a file of ours.
            struct stat info {};
            if (::fstat(fd, &info) == 0 && S_ISDIR(info.st_mode)) {
                ::close(fd);
                throw FileNotFoundException(path.string());
            }
            return FileDescriptor(fd);
        }
        if (errno != EINTR) ThrowForErrno(errno, path);
    }
}

void WriteAll(int fd, const char* data, std::size_t size, const std::filesystem::path& path) {
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size);
        if (written < 0) {
            if (errno == EINTR) continue;
            ThrowForErrno(errno, path);
        }
        // write(2) may take only part of the data, so go on with the rest.
        data += written;
        size -= static_cast<std::size_t>(written);
    }
}

bool ReadAtMost(int fd, std::size_t limit, std::string& out, const std::filesystem::path& path) {
    char chunk[65536];
    for (;;) {
        const ssize_t got = ::read(fd, chunk, sizeof chunk);
        if (got < 0) {
            if (errno == EINTR) continue;
            ThrowForErrno(errno, path);
        }
        if (got == 0) return true;
        // The limit counts what `out` held before. A chunk that would cross it is dropped whole:
        // with limit 100, an empty `out` and a chunk of 150 bytes, nothing is appended.
        if (out.size() + static_cast<std::size_t>(got) > limit) return false;
        out.append(chunk, static_cast<std::size_t>(got));
    }
}

std::string ReadAll(int fd, const std::filesystem::path& path) {
    std::string content;
    ReadAtMost(fd, std::numeric_limits<std::size_t>::max(), content, path);
    return content;
}

FileDescriptor TryCreateExclusive(const std::filesystem::path& path, int flags) {
    for (;;) {
        // O_EXCL makes the check and the creation one step, so two callers cannot both get the
        // same name.
        const int fd = ::open(path.c_str(), flags | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) return FileDescriptor(fd);
        if (errno == EEXIST) return FileDescriptor();
        if (errno != EINTR) ThrowForErrno(errno, path);
    }
}

CreatedFile CreateUniqueFile(const std::filesystem::path& folder, const std::string& name, int flags) {
    // Only a taken name leads to the next candidate; any other error leaves the loop as an
    // exception.
    for (int n = 1; n <= MaxUniqueCandidates; ++n) {
        auto candidate = folder / UniqueCandidate(name, n, true);
        auto fd = TryCreateExclusive(candidate, flags);
        if (fd.Get() >= 0) return {std::move(fd), std::move(candidate)};
    }
    throw IOException("Cannot create a file when that file already exists.");
}

void RequireDirectory(const std::filesystem::path& path) {
    struct stat info {};
    // stat follows symbolic links, so a link to a directory is accepted.
    if (::stat(path.c_str(), &info) != 0) ThrowForErrno(errno, path);
    if (!S_ISDIR(info.st_mode)) throw FileNotFoundException(path.string());
}

}  // namespace Platform::Storage::Detail

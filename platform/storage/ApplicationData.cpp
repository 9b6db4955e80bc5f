/*
 * Decides where the application's data lives and hands out the folders and settings there.
 * Current() builds one shared instance on first use through Create, which fixes the three paths;
 * the folders are created when they are asked for, the settings container once. SetDataRoot drops
 * the instance, so the next Current() works the paths out anew.
 */
#include "platform/storage/ApplicationData.h"

#include <pwd.h>
#include <unistd.h>
#include <cstdlib>
#include <system_error>

#include "platform/storage/StorageDetail.h"

namespace Platform::Storage {

namespace {

// Guards g_current and g_root. Create reads g_root without locking, so it must be called with this
// mutex held; std::mutex is not recursive.
std::mutex g_mutex;
std::shared_ptr<ApplicationData> g_current;
std::filesystem::path g_root;

std::filesystem::path Home() {
    if (const char* home = std::getenv("HOME"); home && *home) return home;
    if (const passwd* entry = ::getpwuid(::getuid()); entry && entry->pw_dir) return entry->pw_dir;
    return "/tmp";
}

// An XDG variable counts only when it holds an absolute path.
std::filesystem::path XdgFolder(const char* variable, const char* fallback) {
    if (const char* value = std::getenv(variable); value && *value == '/') return value;
    return Home() / fallback;
}

std::shared_ptr<ApplicationData> Create() {
    std::filesystem::path root = g_root;
    if (root.empty()) {
        if (const char* value = std::getenv("QUILLORA_DATA_ROOT"); value && *value) root = value;
    }
    if (!root.empty()) {
        // Made absolute once, so a later change of the working directory does not move the data:
        // "data" resolved in /srv gives /srv/data/LocalState and so on.
        root = std::filesystem::absolute(root);
        return std::make_shared<ApplicationData>(root / "LocalState", root / "TempState", root / "Settings" / "settings.dat");
    }
    const auto data = XdgFolder("XDG_DATA_HOME", ".local/share") / "quillora";
    return std::make_shared<ApplicationData>(data / "LocalState", XdgFolder("XDG_CACHE_HOME", ".cache") / "quillora",
                                             data / "Settings" / "settings.dat");
}

std::shared_ptr<StorageFolder> EnsureFolder(const std::filesystem::path& path) {
    std::error_code error;
    std::filesystem::create_directories(path, error);
    if (error) Detail::ThrowForErrno(error.value(), path);
    return std::make_shared<StorageFolder>(path);
}

}  // namespace

ApplicationData::ApplicationData(std::filesystem::path local, std::filesystem::path temporary, std::filesystem::path settingsFile)
    : _local(std::move(local)), _temporary(std::move(temporary)), _settingsFile(std::move(settingsFile)) {}

std::shared_ptr<ApplicationData> ApplicationData::Current() {
    std::lock_guard lock(g_mutex);
    if (!g_current) g_current = Create();
    return g_current;
}

void ApplicationData::SetDataRoot(const std::filesystem::path& root) {
    std::lock_guard lock(g_mutex);
    g_root = root;
    g_current.reset();
}

std::shared_ptr<StorageFolder> ApplicationData::LocalFolder() const { return EnsureFolder(_local); }

std::shared_ptr<StorageFolder> ApplicationData::TemporaryFolder() const { return EnsureFolder(_temporary); }

std::shared_ptr<ApplicationDataContainer> ApplicationData::LocalSettings() const {
    std::lock_guard lock(_mutex);
    // Each container keeps its own map and saves it whole, so two on one file would overwrite each
    // other's changes; hence one per instance.
    if (!_settings) _settings = std::make_shared<ApplicationDataContainer>(_settingsFile);
    return _settings;
}

}  // namespace Platform::Storage

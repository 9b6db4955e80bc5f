#pragma once

#include <filesystem>
#include <memory>
#include <mutex>

#include "platform/storage/ApplicationDataContainer.h"
#include "platform/storage/StorageFolder.h"

namespace Platform::Storage {

// The application's own data: a local folder, a temporary folder and the local settings.
//
// Where they live: under the data root given by SetDataRoot, else by the environment variable
// QUILLORA_DATA_ROOT, the local folder is <root>/LocalState, the temporary folder <root>/TempState and the
// settings <root>/Settings. Without a root: $XDG_DATA_HOME/quillora/LocalState, $XDG_DATA_HOME/quillora/Settings
// and $XDG_CACHE_HOME/quillora (with the XDG defaults ~/.local/share and ~/.cache). The settings sit beside the
// local folder, not in it, so that no file of the application can list, replace or delete them.
class ApplicationData {
public:
    static std::shared_ptr<ApplicationData> Current();

    // For tests: moves everything under `root` (an empty path goes back to the environment). Current() yields a
    // new instance from then on; objects taken from the old one keep their old places.
    static void SetDataRoot(const std::filesystem::path& root);

    // The folders are created when missing; a folder that cannot be created raises the platform error.
    std::shared_ptr<StorageFolder> LocalFolder() const;
    std::shared_ptr<StorageFolder> TemporaryFolder() const;
    std::shared_ptr<ApplicationDataContainer> LocalSettings() const;

    ApplicationData(std::filesystem::path local, std::filesystem::path temporary, std::filesystem::path settingsFile);

private:
    std::filesystem::path _local;
    std::filesystem::path _temporary;
    std::filesystem::path _settingsFile;
    mutable std::mutex _mutex;
    mutable std::shared_ptr<ApplicationDataContainer> _settings;
};

}  // namespace Platform::Storage

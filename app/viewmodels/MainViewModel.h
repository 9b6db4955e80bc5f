#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/viewmodels/CountryRootObject.h"
#include "app/viewmodels/GameCategoryRootObject.h"
#include "app/viewmodels/PlayerItem.h"
#include "app/viewmodels/VeylItem.h"
#include "platform/async/Task.h"
#include "platform/mvvm/ObservableCollection.h"
#include "platform/mvvm/ObservableObject.h"
#include "platform/mvvm/RelayCommand.h"

namespace Platform::Media::Core {
class IMediaSource;
}

namespace Quillora::ViewModels {

// The one view model of the application: the catalogue tabs and their selection, the room, region and
// category lists, the loading flag and the load-more command. Used on the UI thread only.
//
// Its loads run on after the call that started them returns and touch the object when their replies
// arrive, so the object must outlive them: the application keeps it for the whole process.
class MainViewModel : public Platform::Mvvm::ObservableObject {
public:
    template <class T>
    using ObservableCollection = Platform::Mvvm::ObservableCollection<T>;
    using IMediaSource = Platform::Media::Core::IMediaSource;

    MainViewModel();

    std::string AdUnitId() const;
    std::string Interstitial() const;
    std::string ApplicationId() const;

    std::shared_ptr<ObservableCollection<std::string>> MenuTabs();
    void MenuTabs(std::shared_ptr<ObservableCollection<std::string>> value);

    bool IsGaming() const { return _isGaming; }
    void IsGaming(bool value) { SetProperty(_isGaming, value, "IsGaming"); }

    bool IsShowbiz() const { return _isShowbiz; }
    void IsShowbiz(bool value) { SetProperty(_isShowbiz, value, "IsShowbiz"); }

    const std::optional<std::string>& SearchKeyword() const { return _searchKeyword; }
    void SearchKeyword(std::optional<std::string> value) { SetProperty(_searchKeyword, std::move(value), "SearchKeyword"); }

    std::int32_t SelectedIndex() const { return _selectedIndex; }
    void SelectedIndex(std::int32_t value);

    bool IsLoading() const { return _isLoading; }
    void IsLoading(bool value) { SetProperty(_isLoading, value, "IsLoading"); }

    std::shared_ptr<PlayerItem> CurrentVeylItem();
    void CurrentVeylItem(std::shared_ptr<PlayerItem> value);

    const std::optional<std::string>& Title() const { return _title; }
    void Title(std::optional<std::string> value) { SetProperty(_title, std::move(value), "Title"); }

    std::shared_ptr<ObservableCollection<std::shared_ptr<VeylItem>>> VeylItemList();
    void VeylItemList(std::shared_ptr<ObservableCollection<std::shared_ptr<VeylItem>>> value);

    std::shared_ptr<ObservableCollection<std::shared_ptr<SubTab>>> CountryItemList();
    void CountryItemList(std::shared_ptr<ObservableCollection<std::shared_ptr<SubTab>>> value);

    std::shared_ptr<ObservableCollection<std::shared_ptr<GameCategoryRootObject>>> GameCategoryItemList();
    void GameCategoryItemList(std::shared_ptr<ObservableCollection<std::shared_ptr<GameCategoryRootObject>>> value);

    std::shared_ptr<Platform::Mvvm::RelayCommand> LoadMoreRelayCommand();

    const std::shared_ptr<IMediaSource>& MediaSource() const { return _mediaSource; }
    void MediaSource(std::shared_ptr<IMediaSource> value) { SetProperty(_mediaSource, std::move(value), "MediaSource"); }

    // The room's player configuration read from its web page; an empty record when that fails.
    Platform::Async::Task<std::shared_ptr<PlayerItem>> GetLink(std::optional<std::string> veyl_id);

    void SearchByKeyword();

    // The address GetLink fetches for a room: the service host's root over plain HTTP with the identifier
    // as its one path segment, so that no identifier can lead the request elsewhere.
    static std::string RoomPageAddress(std::string_view veyl_id);

    // The form body of a catalogue request: the excluded owners joined by ".", then the tab type.
    static std::string FormBody(const std::vector<std::string>& ignoreUids, const std::optional<std::string>& tabType);

    std::optional<std::string> tabType;
    std::optional<std::string> list_type;

private:
    static constexpr std::int32_t GAMING_INDEX = 0;
    static constexpr std::int32_t SHOWBIZ_INDEX = 1;
    static constexpr std::string_view GAMING_NAME = "GAMING";
    static constexpr std::string_view SHOWBIZ_NAME = "SHOWBIZ";

    Platform::Async::FireAndForget LoadData(bool isNew);
    Platform::Async::FireAndForget LoadOption();
    void InitMenuTabs();

    const std::map<std::int32_t, std::string> INDEX_TO_NAME;
    std::vector<std::string> listIgnoreUids;
    std::shared_ptr<ObservableCollection<std::string>> _menuTabs;
    bool _isGaming = false;
    bool _isShowbiz = false;
    std::optional<std::string> _searchKeyword;
    std::int32_t _selectedIndex = 0;
    bool _isLoading = false;
    std::shared_ptr<PlayerItem> _currentVeylItem;
    std::optional<std::string> _title;
    std::shared_ptr<ObservableCollection<std::shared_ptr<VeylItem>>> _veylItemList;
    std::shared_ptr<ObservableCollection<std::shared_ptr<SubTab>>> _countryItemList;
    std::shared_ptr<ObservableCollection<std::shared_ptr<GameCategoryRootObject>>> _gameCategoryItemList;
    std::shared_ptr<Platform::Mvvm::RelayCommand> _loadMoreRelayCommand;
    std::int32_t itemCount = 0;
    std::shared_ptr<IMediaSource> _mediaSource;

    // Overlapping loads: every new listing gets the next generation, and a reply of an older one is
    // dropped untouched. A load-more is not started while a load of the listing is in flight: the
    // exclusion list does not yet name the owners that load will list.
    std::uint64_t _listingGeneration = 0;
    bool _listingLoadInFlight = false;
};

namespace Detail {
// The room's configuration as GetLink reads it from the room page: the text between the first
// "var CONFIG = {" and the first "}" behind it, trimmed and put in braces, through the lenient JSON reader.
// Raises what the reader raises.
std::shared_ptr<PlayerItem> ReadRoomConfig(std::string_view page);
}  // namespace Detail

}  // namespace Quillora::ViewModels

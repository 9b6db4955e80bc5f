/*
 * Holds the state behind the room grid and fills it from the service. Choosing a tab through
 * SelectedIndex, or calling SearchByKeyword, sets the flags that pick the address and then calls
 * LoadData(true), which empties the grid and starts over; the load-more command calls
 * LoadData(false) to append. A batch adds the owners it lists to listIgnoreUids, which FormBody
 * sends with the next request. LoadOption fills the region and category lists independently of
 * this, and GetLink turns one room's page into a PlayerItem.
 */
#include "app/viewmodels/MainViewModel.h"

#include "app/common/AppServices.h"
#include "app/common/Configuration.h"
#include "app/common/Constants.h"
#include "app/common/UIHelper.h"
#include "platform/core/Exceptions.h"
#include "platform/json/JsonSerializer.h"
#include "platform/net/PercentEncoding.h"

namespace Quillora::ViewModels {

using Common::AppServices;
using Common::Constants;
using Platform::Async::FireAndForget;
using Platform::Async::Task;
using Platform::Json::DeserializeObject;

namespace {

// White space as the platform's text trimming knows it: ASCII and the Unicode separators.
std::size_t WhiteSpaceAt(std::string_view text, std::size_t pos) {
    // Needs pos < text.size(). The result is the byte length of the white space character at pos,
    // or 0 when there is none, so callers can use it both as a test and as a step.
    const auto c = static_cast<unsigned char>(text[pos]);
    if (c == ' ' || (c >= '\t' && c <= '\r')) return 1;
    const auto rest = text.substr(pos);
    for (std::string_view space : {"\u0085", "\u00A0", "\u1680", "\u2028", "\u2029", "\u202F", "\u205F", "\u3000"}) {
        if (rest.starts_with(space)) return space.size();
    }
    // U+2000 to U+200A: E2 80 80 to E2 80 8A
    if (rest.size() >= 3 && c == 0xE2 && static_cast<unsigned char>(rest[1]) == 0x80 &&
        static_cast<unsigned char>(rest[2]) <= 0x8A) {
        return 3;
    }
    return 0;
}

// The result is a view into the argument's storage, so that text has to outlive it.
std::string_view Trim(std::string_view text) {
    std::size_t first = 0;
    while (first < text.size()) {
        const auto n = WhiteSpaceAt(text, first);
        if (n == 0) break;
        first += n;
    }
    text.remove_prefix(first);
    // Backwards, step to each character's first byte and test it there.
    while (!text.empty()) {
        std::size_t start = text.size() - 1;
        while (start > 0 && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) --start;
        // The white space must fill the whole tail. U+3000 is three bytes and matches a tail of 3,
        // so it goes; a space followed by a stray continuation byte gives 1 against a tail of 2,
        // and trimming stops.
        if (WhiteSpaceAt(text, start) != text.size() - start) break;
        text.remove_suffix(text.size() - start);
    }
    return text;
}

}  // namespace

// INDEX_TO_NAME has to be filled before the body runs, since InitMenuTabs reads it. InitMenuTabs
// also starts the first listing by selecting a tab; neither that load nor LoadOption is awaited
// here.
MainViewModel::MainViewModel()
    : INDEX_TO_NAME{{GAMING_INDEX, std::string(GAMING_NAME)}, {SHOWBIZ_INDEX, std::string(SHOWBIZ_NAME)}} {
    InitMenuTabs();
    LoadOption();
}

std::string MainViewModel::AdUnitId() const { return Constants::AdUnitId(); }
std::string MainViewModel::Interstitial() const { return Constants::Interstitail_AdUnitId(); }
std::string MainViewModel::ApplicationId() const { return Constants::ApplicationId(); }

// Created on first read and without a change notification, so callers never get null. Setting null
// therefore amounts to a reset: the next read makes a fresh empty collection. The other lazy
// getters below work the same way.
std::shared_ptr<MainViewModel::ObservableCollection<std::string>> MainViewModel::MenuTabs() {
    if (!_menuTabs) _menuTabs = std::make_shared<ObservableCollection<std::string>>();
    return _menuTabs;
}

void MainViewModel::MenuTabs(std::shared_ptr<ObservableCollection<std::string>> value) {
    SetProperty(_menuTabs, std::move(value), "MenuTabs");
}

std::shared_ptr<PlayerItem> MainViewModel::CurrentVeylItem() {
    if (!_currentVeylItem) _currentVeylItem = std::make_shared<PlayerItem>();
    return _currentVeylItem;
}

void MainViewModel::CurrentVeylItem(std::shared_ptr<PlayerItem> value) {
    SetProperty(_currentVeylItem, std::move(value), "CurrentVeylItem");
}

std::shared_ptr<MainViewModel::ObservableCollection<std::shared_ptr<VeylItem>>> MainViewModel::VeylItemList() {
    if (!_veylItemList) _veylItemList = std::make_shared<ObservableCollection<std::shared_ptr<VeylItem>>>();
    return _veylItemList;
}

void MainViewModel::VeylItemList(std::shared_ptr<ObservableCollection<std::shared_ptr<VeylItem>>> value) {
    SetProperty(_veylItemList, std::move(value), "VeylItemList");
}

std::shared_ptr<MainViewModel::ObservableCollection<std::shared_ptr<SubTab>>> MainViewModel::CountryItemList() {
    if (!_countryItemList) _countryItemList = std::make_shared<ObservableCollection<std::shared_ptr<SubTab>>>();
    return _countryItemList;
}

void MainViewModel::CountryItemList(std::shared_ptr<ObservableCollection<std::shared_ptr<SubTab>>> value) {
    SetProperty(_countryItemList, std::move(value), "CountryItemList");
}

std::shared_ptr<MainViewModel::ObservableCollection<std::shared_ptr<GameCategoryRootObject>>>
MainViewModel::GameCategoryItemList() {
    if (!_gameCategoryItemList) {
        _gameCategoryItemList = std::make_shared<ObservableCollection<std::shared_ptr<GameCategoryRootObject>>>();
    }
    return _gameCategoryItemList;
}

void MainViewModel::GameCategoryItemList(std::shared_ptr<ObservableCollection<std::shared_ptr<GameCategoryRootObject>>> value) {
    SetProperty(_gameCategoryItemList, std::move(value), "GameCategoryItemList");
}

std::shared_ptr<Platform::Mvvm::RelayCommand> MainViewModel::LoadMoreRelayCommand() {
    if (!_loadMoreRelayCommand) {
        _loadMoreRelayCommand = std::make_shared<Platform::Mvvm::RelayCommand>([this] {
            // With no tab selected, or under an index other than these two, the command does
            // nothing.
            if (_selectedIndex == GAMING_INDEX || _selectedIndex == SHOWBIZ_INDEX) LoadData(false);
        });
    }
    return _loadMoreRelayCommand;
}

void MainViewModel::InitMenuTabs() {
    SelectedIndex(-1);
    std::vector<std::string> names;
    for (const auto& [index, name] : INDEX_TO_NAME) names.push_back(name);
    // The tabs go in before the selection below, so that trimTabs finds the count equal to
    // INDEX_TO_NAME.size() and removes nothing.
    for (auto& name : names) MenuTabs()->Add(std::move(name));
    SelectedIndex(SHOWBIZ_INDEX);
}

void MainViewModel::SelectedIndex(std::int32_t value) {
    // Choosing the current tab again neither notifies nor reloads.
    if (value == _selectedIndex) return;
    _selectedIndex = value;
    RaisePropertyChanged("SelectedIndex");
    // A negative index only clears the selection: the flags, tabType and the rooms already listed
    // stay.
    if (value < 0) return;
    // A notification handler may have set the index back to -1.
    if (_selectedIndex == -1) return;

    IsShowbiz(false);
    IsGaming(false);
    const auto trimTabs = [this] {
        auto tabs = MenuTabs();
        // Drops the last tab when the count differs from the fixed set: with two names and a third
        // tab added, 3 != 2 removes that third one. At most one tab goes per selection.
        if (tabs->Count() != INDEX_TO_NAME.size() && !tabs->Empty()) tabs->RemoveAt(tabs->Count() - 1);
    };
    if (_selectedIndex == GAMING_INDEX) {
        tabType = "00";
        IsGaming(true);
        trimTabs();
        list_type = "";
    } else if (_selectedIndex == SHOWBIZ_INDEX) {
        tabType = "ALL";
        IsShowbiz(true);
        trimTabs();
        list_type = "";
    }
    // Any other index of 0 or more also gets here, with both flags false and tabType unchanged, so
    // its listing comes from the showbiz address.
    LoadData(true);
}

void MainViewModel::SearchByKeyword() {
    IsShowbiz(false);
    IsGaming(false);
    // A non-empty list_type selects the gaming address through IsGaming. The request body still
    // carries tabType, not list_type, and selecting either fixed tab empties list_type again.
    if (list_type != "") {
        IsGaming(true);
    } else {
        IsShowbiz(true);
    }
    LoadData(true);
}

// Joins the ids with dots: "12" and "34" with type "ALL" give "ignoreUids=12.34&tabType=ALL". An
// absent type leaves the tabType value empty. The two field names take 20 bytes, so the 30
// reserved, plus one per id for its dot, avoid a reallocation.
std::string MainViewModel::FormBody(const std::vector<std::string>& ignoreUids, const std::optional<std::string>& type) {
    std::size_t size = 30 + (type ? type->size() : 0);
    for (const auto& uid : ignoreUids) size += uid.size() + 1;
    std::string body;
    body.reserve(size);
    body += "ignoreUids=";
    for (std::size_t i = 0; i < ignoreUids.size(); ++i) {
        if (i > 0) body += '.';
        body += ignoreUids[i];
    }
    body += "&tabType=";
    if (type) body += *type;
    return body;
}

std::string MainViewModel::RoomPageAddress(std::string_view veyl_id) {
    // "." and ".." as a whole would be taken as a step within the path, not as a name.
    const bool dotSegment = veyl_id == "." || veyl_id == "..";
    // The service host may name the TLS port; room pages have their own plain-HTTP port.
    const auto& configuration = Common::Configuration::Current();
    // Port 80 is the default for http and is left out; 8080 would give ":8080".
    const auto port = configuration.RoomPagePort == 80 ? std::string() : ":" + std::to_string(configuration.RoomPagePort);
    return "http://" + configuration.ServiceHostName() + port + "/" +
           Platform::Net::PercentEncode(
               veyl_id, [dotSegment](unsigned char c) { return Platform::Net::IsUnreserved(c) && !(dotSegment && c == '.'); });
}

// The view model lives for the whole process (see the class), so `this` outlives every suspension below.
FireAndForget MainViewModel::LoadData(bool isNew) {
    if (!isNew && _listingLoadInFlight) co_return;
    // A new listing takes the next generation even while another load is running, which makes the
    // older one stale; a load-more joins the current generation. Each later comparison with
    // _listingGeneration asks whether this load has been superseded.
    const auto generation = isNew ? ++_listingGeneration : _listingGeneration;
    _listingLoadInFlight = true;
    try {
        if (isNew) {
            VeylItemList()->Clear();
            listIgnoreUids = {};
        }
        const auto address = Constants::Base_API() + (IsGaming() ? Constants::Gaming_API : Constants::Showbiz_API);
        IsLoading(true);
        auto body = FormBody(listIgnoreUids, tabType);
        const auto text = co_await AppServices::PostStringAsync(address, std::move(body));
        // A newer listing owns the grid, the exclusion list and the loading flag now.
        if (generation != _listingGeneration) co_return;

        auto rooms = DeserializeObject<std::optional<std::vector<std::shared_ptr<VeylItem>>>>(text);
        // This and the null-room exception serve only to reach the catch below. Rooms added before
        // a null one stay in the grid, and their owners stay on the exclusion list.
        if (!rooms) throw Platform::FormatException("The catalogue reply holds no list.");
        for (auto& room : *rooms) {
            ++itemCount;
            if (!room) throw Platform::FormatException("The catalogue reply holds a null room.");
            // Marks the rooms at which the counter reaches 6, 13, 20 and so on. The counter is not
            // reset for a new listing, so the spacing runs on across batches and tabs.
            if (itemCount % 7 == 6) room->is_ads = true;
            // A room without either picture is listed without a cover: ending the batch here would keep its
            // owner off the exclusion list, and every load-more would get the same room back first.
            if (!room->cover_m && room->data2) room->cover_m = room->data2->bigUrl;
            // Recorded before the insertion, so the owner is already excluded if a handler of Add
            // asks for more.
            listIgnoreUids.push_back(std::to_string(room->owner));
            VeylItemList()->Add(room);
            // A handler of that insertion may have started a new listing.
            if (generation != _listingGeneration) co_return;
        }
    } catch (...) {
        // a failed batch leaves the lists as they are
    }
    // Failures arrive here too. Without this test a superseded load would clear the flags while
    // the newer one is still running, and a load-more could then start beside it.
    if (generation != _listingGeneration) co_return;
    _listingLoadInFlight = false;
    IsLoading(false);
}

FireAndForget MainViewModel::LoadOption() {
    try {
        CountryItemList()->Clear();
        const auto regions = co_await AppServices::GetStringAsync(Constants::Base_API() + Constants::Country_API);
        const auto root = DeserializeObject<std::shared_ptr<CountryRootObject>>(regions);
        // Throwing here skips the category request as well, because the two requests run one after
        // the other.
        if (!root || !root->tabs) throw Platform::FormatException("The region reply holds no tabs.");
        for (const auto& tab : *root->tabs) {
            if (!tab || !tab->subTabs) throw Platform::FormatException("A region group holds no subTabs.");
            for (const auto& subTab : *tab->subTabs) CountryItemList()->Add(subTab);
        }

        const auto categories = co_await AppServices::GetStringAsync(Constants::GameCategory_API);
        auto list = DeserializeObject<std::optional<std::vector<std::shared_ptr<GameCategoryRootObject>>>>(categories);
        // A JSON null reply sets a null collection, which the getter replaces with an empty one at
        // the next read.
        GameCategoryItemList(
            list ? std::make_shared<ObservableCollection<std::shared_ptr<GameCategoryRootObject>>>(std::move(*list)) : nullptr);
    } catch (...) {
        // what was listed before the failure stays
    }
    IsLoading(false);
}

// The cut ends at the first "}", so the config is read as a flat object. For "var CONFIG = { "a":
// 1 }" the cut is trimmed to "a": 1 and wrapped in braces again. A page without the marker yields
// "{}" rather than an error at the cut.
std::shared_ptr<PlayerItem> Detail::ReadRoomConfig(std::string_view page) {
    const auto cut = Common::UIHelper::GetTxtBtwn(page, "var CONFIG = {", "}", 0);
    return DeserializeObject<std::shared_ptr<PlayerItem>>("{" + std::string(Trim(cut)) + "}");
}

// The id is taken by value, so the coroutine frame owns it and no string of the caller has to
// outlive the call. An absent id is treated as an empty one, giving an address that ends in "/".
Task<std::shared_ptr<PlayerItem>> MainViewModel::GetLink(std::optional<std::string> veyl_id) {
    std::shared_ptr<PlayerItem> item;
    try {
        IsLoading(true);
        const auto page = co_await AppServices::GetStringAsync(RoomPageAddress(veyl_id.value_or("")));
        item = Detail::ReadRoomConfig(page);
    } catch (...) {
        item = nullptr;  // the caller tells a failure by the empty record
    }
    IsLoading(false);
    // The result is never null, so callers have to look at the record's fields to recognise a
    // failure.
    co_return item ? item : std::make_shared<PlayerItem>();
}

}  // namespace Quillora::ViewModels

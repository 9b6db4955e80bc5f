#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace Platform::Advertising::WinRT::UI {

enum class AdType { Video = 0, Display = 1 };

struct AdRequest {
    AdType adType = AdType::Display;
    std::string applicationId;
    std::string adUnitId;
};

// Where advertisements come from. The advertising controls ask the current source; a source answers a
// request by calling `ready` (from any thread) once it has an advertisement for it, or never.
class IAdSource {
public:
    virtual ~IAdSource() = default;
    virtual void RequestInterstitial(const AdRequest& request, std::function<void()> ready) = 0;
    // The advertisement of an earlier ready request goes on screen; the source calls `closed` (from any
    // thread) when the user has closed it.
    virtual void ShowInterstitial(const AdRequest& request, std::function<void()> closed) = 0;
    // Whether a banner with these identifiers has something to show.
    virtual bool ServesBanner(const AdRequest& request) = 0;
};

// The process's source; the default serves nothing, so no interstitial ever becomes ready.
class AdSource {
public:
    static std::shared_ptr<IAdSource> Current();
    // Null goes back to the default.
    static void Current(std::shared_ptr<IAdSource> source);
};

class NoAdSource final : public IAdSource {
public:
    void RequestInterstitial(const AdRequest&, std::function<void()>) override {}
    void ShowInterstitial(const AdRequest&, std::function<void()>) override {}
    bool ServesBanner(const AdRequest&) override { return false; }
};

// For tests: keeps every request, makes one ready when told, records what was shown and closes it when told.
class TestAdSource final : public IAdSource {
public:
    void RequestInterstitial(const AdRequest& request, std::function<void()> ready) override;
    void ShowInterstitial(const AdRequest& request, std::function<void()> closed) override;
    bool ServesBanner(const AdRequest& request) override;

    std::vector<AdRequest> Requests() const;
    // Answers the request of that index (in arrival order) with an advertisement; false when there is no
    // such request or it was answered already.
    bool MakeReady(std::size_t index);
    std::vector<AdRequest> Shown() const;
    // Closes the advertisement of that show (in order of showing); false when there is none.
    bool Close(std::size_t shownIndex);
    void ServeBanners(bool value);

private:
    struct Pending {
        AdRequest request;
        std::function<void()> ready;
    };
    mutable std::mutex _mutex;
    std::vector<Pending> _requests;
    std::vector<Pending> _shown;
    bool _servesBanners = false;
};

}  // namespace Platform::Advertising::WinRT::UI

/*
 * Runs the game's rewarded, interstitial and banner adverts from one manager that outlives scene
 * changes. Start-up sets the SDK key and user, and the SDK's initialised event then subscribes the
 * handlers and asks for the first loads. From there events drive everything: a failed load books a
 * later try, and a closed or failed showing asks for the next advert. Each showing is tracked by
 * its serial, so repeated or late events act once. Both full-screen kinds share one set of serials
 * on screen, and the game's freeze lifts only when that set is empty.
 */
#include "game/ads/AdsManager.h"

#include "game/ads/GameFreeze.h"
#include "game/ads/HintManager.h"
#include "game/puzzle/Panel_Opener.h"
#include "game/screens/GameScreens.h"
#include "game/screens/app_settings.h"
#include "game/video/Video_Generator.h"

#include "platform/core/log.h"
#include "platform/core/registry.h"
#include "platform/sdk/ad_network.h"
#include "platform/video/video_player.h"

#include <algorithm>

namespace by::game {
namespace {

// The chapter's clip that matters now, if a video chapter's sequencer is live.
video::VideoPlayer* current_clip() {
    // Looked up afresh at each call, since the sequencer may come and go with its scene. The
    // result is null outside a video chapter, so every caller tests it.
    Video_Generator* sequencer = engine().find_component<Video_Generator>();
    return sequencer ? sequencer->Current_Player.get() : nullptr;
}

// Subscribes `fn` and returns what takes it back.
template <class E, class Fn> std::function<void()> subscribe(E& event, Fn fn) {
    // The returned function holds the event by reference, so the event has to outlive it. The
    // SDK's own event sets are passed here, not temporary copies.
    const int id = event.subscribe(std::move(fn));
    return [&event, id] { event.unsubscribe(id); };
}

// An event handler of the manager that does nothing once the manager is gone.
template <class M> auto bound(Handle<AdsManager> self, M method) {
    return [self, method](const auto&... args) {
        if (self) (self.get()->*method)(args...);
    };
}

} // namespace

// Doubles with each attempt and is held between 1 and 64: attempt 1 gives 2, attempt 3 gives 8,
// attempt 6 and above give 64. The clamp also keeps the shift from going negative or too wide.
double AdsManager::retry_delay(int attempt) {
    return static_cast<double>(1 << std::clamp(attempt, 0, 6));
}

// ---- Start-up -------------------------------------------------------------------------------------------

void AdsManager::on_create() {
    // One manager serves the whole run; the copy that a reload of its scene brings goes away unstarted.
    for (auto& root : engine().kept_alive_scene().roots())
        if (root.get() != &object())
            if (auto* other = root->get<AdsManager>(); other && other != this) {
                // Leaving here keeps the copy from reading the unit identifiers or initialising
                // the network a second time.
                engine().destroy(&object());
                return;
            }
    read_unit_ids();
    sdk::ad_network::initialize();
}

void AdsManager::on_start() {
    // A copy given up in on_create may still get this call; without the test it would be kept
    // alive and subscribe beside the first manager.
    if (object().marked_for_destruction()) return;
    // Moved out of the scene at start rather than at creation: a scene's objects are still being
    // created then, and the move would disturb their order.
    engine().keep_alive(&object());
    const app::SdkSettings& s = app::sdk_settings();
    if (s.sdk_key.empty()) return; // the settings said why; without a key no advert ever comes
    Handle<AdsManager> self(this);
    // Subscribed before initialize() below, so that the event cannot be raised with nobody
    // listening. A non-zero id means the subscription already stands.
    if (!initialized_subscription_)
        initialized_subscription_ =
            sdk::ads::initialized_event().subscribe([self](const sdk::ads::Configuration&) {
                if (!self) return;
                self->InitializeRewardedAds();
                self->InitializeInterstitialAds();
                self->InitializeBannerAds();
            });
    sdk::ads::set_sdk_key(s.sdk_key);
    sdk::ads::set_user_id(s.user_id);
    sdk::ads::initialize();
}

void AdsManager::on_destroy() {
    // A copy that never started has a zero id and an empty list, so destroying it leaves the first
    // manager's subscriptions alone.
    if (initialized_subscription_) sdk::ads::initialized_event().unsubscribe(initialized_subscription_);
    for (auto& unsubscribe : unsubscribers_)
        unsubscribe();
    unsubscribers_.clear();
}

void AdsManager::InitializeRewardedAds() {
    // The SDK raises its initialised event at every initialise: subscribe once.
    if (!rewarded_subscribed_) {
        rewarded_subscribed_ = true;
        auto& ev = sdk::ads::rewarded_events();
        Handle<AdsManager> self(this);
        // Ties each handler to the manager's handle. Every subscription made with it also leaves
        // its undo function in unsubscribers_, which on_destroy runs.
        auto bind = [self](auto method) { return bound(self, method); };
        unsubscribers_.push_back(subscribe(ev.loaded, bind(&AdsManager::OnRewardedAdLoadedEvent)));
        unsubscribers_.push_back(subscribe(ev.load_failed, bind(&AdsManager::OnRewardedAdLoadFailedEvent)));
        unsubscribers_.push_back(subscribe(ev.displayed, bind(&AdsManager::OnRewardedAdDisplayedEvent)));
        unsubscribers_.push_back(subscribe(ev.clicked, bind(&AdsManager::OnRewardedAdClickedEvent)));
        unsubscribers_.push_back(subscribe(ev.revenue_paid, bind(&AdsManager::OnRewardedAdRevenuePaidEvent)));
        unsubscribers_.push_back(subscribe(ev.hidden, bind(&AdsManager::OnRewardedAdHiddenEvent)));
        unsubscribers_.push_back(
            subscribe(ev.display_failed, bind(&AdsManager::OnRewardedAdFailedToDisplayEvent)));
        unsubscribers_.push_back(
            subscribe(ev.received_reward, bind(&AdsManager::OnRewardedAdReceivedRewardEvent)));
    }
    // Outside the guard, so each initialised event asks for a load even though the handlers are
    // subscribed only once.
    LoadRewardedAd();
}

void AdsManager::InitializeInterstitialAds() {
    if (!interstitial_subscribed_) {
        interstitial_subscribed_ = true;
        auto& ev = sdk::ads::interstitial_events();
        Handle<AdsManager> self(this);
        auto bind = [self](auto method) { return bound(self, method); };
        unsubscribers_.push_back(subscribe(ev.loaded, bind(&AdsManager::OnInterstitialLoadedEvent)));
        unsubscribers_.push_back(subscribe(ev.load_failed, bind(&AdsManager::OnInterstitialLoadFailedEvent)));
        unsubscribers_.push_back(subscribe(ev.displayed, bind(&AdsManager::OnInterstitialDisplayedEvent)));
        unsubscribers_.push_back(subscribe(ev.clicked, bind(&AdsManager::OnInterstitialClickedEvent)));
        unsubscribers_.push_back(subscribe(ev.hidden, bind(&AdsManager::OnInterstitialHiddenEvent)));
        unsubscribers_.push_back(
            subscribe(ev.display_failed, bind(&AdsManager::OnInterstitialAdFailedToDisplayEvent)));
    }
    LoadInterstitial();
}

void AdsManager::InitializeBannerAds() {
    if (Banner_Ads_adUnitId.empty()) return;
    sdk::ads::create_banner(Banner_Ads_adUnitId, sdk::ads::BannerPosition::bottom_center);
    sdk::ads::set_banner_background_color(Banner_Ads_adUnitId, Color{1, 1, 1, 1});
}

// A unit whose identifier is not in the settings stays unloaded, so it is never ready.
void AdsManager::LoadRewardedAd() {
    if (!Rewarded_Ads_adUnitId.empty()) sdk::ads::load_rewarded_ad(Rewarded_Ads_adUnitId);
}

void AdsManager::LoadInterstitial() {
    if (!Interstitial_Ads_adUnitId.empty()) sdk::ads::load_interstitial(Interstitial_Ads_adUnitId);
}

// Works on the caller's own counter, so the two advert kinds back off separately. The counter goes
// up before the delay is taken: a first failure moves it from 0 to 1 and waits 2, not 1.
void AdsManager::schedule_retry(int& attempt, const char* operation) {
    // The counter stops at 6, where the delay stops growing, so it never overflows.
    attempt = std::min(attempt + 1, 6);
    // The operation goes by name, and the names passed in match those registered in describe(), so
    // a rename has to be made in both places.
    call_later(operation, retry_delay(attempt));
}

// ---- One showing ----------------------------------------------------------------------------------------

AdsManager::Showing& AdsManager::showing(const AdInfo& info) {
    // Only the latest showings can still raise events.
    while (showings_.size() > 8)
        showings_.erase(showings_.begin());
    // An unseen serial gets a fresh record here, whichever event comes first. Trimming is done
    // before this lookup, so the returned reference is not erased under the caller; the map can
    // hold nine entries afterwards.
    return showings_[info.serial];
}

void AdsManager::displayed(const AdInfo& info) {
    Showing& s = showing(info);
    // A displayed event that comes after the end must not enter the serial: no later event would
    // take it out, and the freeze would stay on.
    if (s.displayed || s.ended) return;
    s.displayed = true;
    on_screen_.insert(info.serial);
    GameFreeze::hold(GameFreeze::Holder::Advert);
}

// True only for the first ending of a showing. If serial 7 fails to display and is then reported
// hidden, the second call returns false and its handler loads and releases nothing.
bool AdsManager::end(const AdInfo& info, bool failed) {
    Showing& s = showing(info);
    if (s.ended) return false;
    s.ended = true;
    s.failed = failed;
    return true;
}

// ---- Rewarded advert events -----------------------------------------------------------------------------

void AdsManager::OnRewardedAdLoadedEvent(const std::string&, const AdInfo&) {
    // A successful load starts the back-off over, so the next failure waits 2 again.
    Rewarded_Ads_adUnitId_retryAttempt = 0;
}

void AdsManager::OnRewardedAdLoadFailedEvent(const std::string&, const ErrorInfo&) {
    schedule_retry(Rewarded_Ads_adUnitId_retryAttempt, "LoadRewardedAd");
}

void AdsManager::OnRewardedAdDisplayedEvent(const std::string&, const AdInfo& adInfo) {
    displayed(adInfo);
}

void AdsManager::OnRewardedAdClickedEvent(const std::string&, const AdInfo&) {}
void AdsManager::OnRewardedAdRevenuePaidEvent(const std::string&, const AdInfo&) {}

void AdsManager::OnRewardedAdHiddenEvent(const std::string&, const AdInfo& adInfo) {
    if (!end(adInfo, false)) return;
    LoadRewardedAd();
    on_screen_.erase(adInfo.serial);
    // Another advert, of either kind, may still be on screen; its own ending then lifts the
    // freeze.
    if (on_screen_.empty()) GameFreeze::release(GameFreeze::Holder::Advert);
}

void AdsManager::OnRewardedAdFailedToDisplayEvent(const std::string&, const ErrorInfo&,
                                                  const AdInfo& adInfo) {
    if (!end(adInfo, true)) return;
    LoadRewardedAd();
    // Does nothing when the advert failed before it was ever displayed, as its serial was never
    // entered.
    on_screen_.erase(adInfo.serial);
    if (on_screen_.empty()) GameFreeze::release(GameFreeze::Holder::Advert);
}

void AdsManager::OnRewardedAdReceivedRewardEvent(const std::string&, const sdk::ads::Reward&,
                                                 const AdInfo& adInfo) {
    // Pays once, and only for an advert the player saw; the freeze lifts when the advert goes.
    Showing& s = showing(adInfo);
    // An ended showing is not refused, so a reward reported after the advert was hidden still
    // pays.
    if (!s.displayed || s.failed || s.rewarded) return;
    s.rewarded = true;
    if (auto* hint = engine().find_component<HintManager>()) {
        hint->SetCorrectChoiceForHint();
        if (auto* clip = current_clip()) clip->play();
    }
}

// ---- Interstitial advert events -------------------------------------------------------------------------

void AdsManager::OnInterstitialLoadedEvent(const std::string&, const AdInfo&) {
    Interstitial_Ads_adUnitId_retryAttempt = 0;
}

void AdsManager::OnInterstitialLoadFailedEvent(const std::string&, const ErrorInfo&) {
    schedule_retry(Interstitial_Ads_adUnitId_retryAttempt, "LoadInterstitial");
}

void AdsManager::OnInterstitialDisplayedEvent(const std::string&, const AdInfo& adInfo) {
    // The matching play() is in resume_after_interstitial, under the Video state.
    if (auto* clip = current_clip()) clip->pause();
    displayed(adInfo);
}

void AdsManager::OnInterstitialClickedEvent(const std::string&, const AdInfo&) {}

void AdsManager::OnInterstitialHiddenEvent(const std::string&, const AdInfo& adInfo) {
    if (!end(adInfo, false)) return;
    // Has to come before the resume, which looks at whether the set is empty.
    on_screen_.erase(adInfo.serial);
    resume_after_interstitial();
}

void AdsManager::OnInterstitialAdFailedToDisplayEvent(const std::string&, const ErrorInfo&,
                                                      const AdInfo& adInfo) {
    if (!end(adInfo, true)) return;
    on_screen_.erase(adInfo.serial);
    resume_after_interstitial();
}

// Shared by the hidden and the failed endings, so a puzzle waiting on its advert goes on even when
// nothing could be shown.
void AdsManager::resume_after_interstitial() {
    if (GameScreens* handler = GameScreens::get()) {
        if (handler->gameState == GameState::Puzzle) {
            // The solved puzzle's panel waited for this advert to go on to the building claim.
            if (Panel_Opener* opener = engine().find_component<Panel_Opener>())
                opener->OnCompleteAfterAds();
            else
                log::debug("ads: an interstitial closed in a puzzle with no result panel open");
        } else if (handler->gameState == GameState::Video) {
            handler->ContinueVideo = false;
            if (auto* clip = current_clip()) clip->play();
        }
    }
    // Reached in every game state, and without a GameScreens too, so the freeze and the next load
    // never depend on the branches above. The panel or clip is set going while the hold is still
    // on.
    if (on_screen_.empty()) GameFreeze::release(GameFreeze::Holder::Advert);
    LoadInterstitial();
}

void AdsManager::describe_state(nlohmann::ordered_json& out) const {
    out["Rewarded_Ads_adUnitId_retryAttempt"] = Rewarded_Ads_adUnitId_retryAttempt;
    out["Interstitial_Ads_adUnitId_retryAttempt"] = Interstitial_Ads_adUnitId_retryAttempt;
}

void AdsManager::describe(Describer<AdsManager>& d) {
    d.op("InitializeRewardedAds", &AdsManager::InitializeRewardedAds)
        .op("InitializeInterstitialAds", &AdsManager::InitializeInterstitialAds)
        .op("InitializeBannerAds", &AdsManager::InitializeBannerAds)
        .op("LoadRewardedAd", &AdsManager::LoadRewardedAd)
        .op("LoadInterstitial", &AdsManager::LoadInterstitial);
}

} // namespace by::game

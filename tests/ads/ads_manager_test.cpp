// The ads manager in the game scene: loads and their retry, the freeze while an advert is up, the end of
// each advert acted on once, the reward paid once, and one manager for the whole run.
#include "ads_test_util.h"

#include "game/ads/AdsManager.h"
#include "game/ads/GameFreeze.h"
#include "game/flow/Orv_GameHandler.h"
#include "game/settings/UI_Manager.h"

#include "platform/audio/audio.h"
#include "platform/sdk/social.h"

#include <gtest/gtest.h>

#include <new>

namespace by::test {
namespace {

using game::AdsManager;
using game::GameState;
using game::Orv_GameHandler;
namespace ads = sdk::ads;

AdsManager& manager(World& w) {
    for (auto& root : w.engine().kept_alive_scene().roots())
        if (auto* m = root->get<AdsManager>()) return *m;
    throw std::runtime_error("no kept-alive ads manager");
}

int count(const World& w, const std::string& op, const std::string& format) {
    int n = 0;
    for (auto& e : w.events("ad"))
        n += e["op"] == op && e["format"] == format;
    return n;
}

void show(ads::Format format) {
    if (format == ads::Format::rewarded) {
        ASSERT_TRUE(ads::is_rewarded_ad_ready(AdsManager::Rewarded_Ads_adUnitId));
        ads::show_rewarded_ad(AdsManager::Rewarded_Ads_adUnitId);
    } else {
        ASSERT_TRUE(ads::is_interstitial_ready(AdsManager::Interstitial_Ads_adUnitId));
        ads::show_interstitial(AdsManager::Interstitial_Ads_adUnitId);
    }
}

TEST(AdsManager, TheRetryDelayDoublesUpTo64sAndTheCounterStopsAt6) {
    const std::pair<int, double> delays[] = {{1, 2},  {2, 4},  {3, 8},   {4, 16}, {5, 32},
                                             {6, 64}, {7, 64}, {31, 64}, {40, 64}};
    for (auto [attempt, seconds] : delays)
        EXPECT_EQ(AdsManager::retry_delay(attempt), seconds) << attempt;

    AdWorld w;
    w.open_game();
    AdsManager& m = manager(w);
    for (int i = 0; i < 40; ++i)
        ads::interstitial_events().load_failed.raise(AdsManager::Interstitial_Ads_adUnitId, {});
    EXPECT_EQ(m.Interstitial_Ads_adUnitId_retryAttempt, 6);
    EXPECT_EQ(m.Rewarded_Ads_adUnitId_retryAttempt, 0);
    ads::interstitial_events().loaded.raise(AdsManager::Interstitial_Ads_adUnitId, {});
    EXPECT_EQ(m.Interstitial_Ads_adUnitId_retryAttempt, 0);
}

// A failed load waits its delay in game time; a fill puts the next delay back to 2 s.
TEST(AdsManager, AFailedLoadIsAskedAgainAfterItsDelay) {
    AdWorld w;
    ads::set_fill(false);
    w.open_game();
    w.clear();
    w.seconds(2.0 + 4.0 + 0.1);
    EXPECT_EQ(count(w, "load", "interstitial"), 2);
    EXPECT_EQ(count(w, "load", "rewarded"), 2);
    ads::set_fill(true);
    w.seconds(8.0);
    EXPECT_TRUE(ads::is_interstitial_ready(AdsManager::Interstitial_Ads_adUnitId));
    EXPECT_EQ(manager(w).Interstitial_Ads_adUnitId_retryAttempt, 0);
}

// Every way an interstitial ends, in every state of the handler: one resume, the game frozen until
// then, the video flag lowered only in a video chapter, and the next one asked for.
TEST(AdsManager, AnInterstitialFreezesTheGameAndItsEndResumesItOnce) {
    struct End {
        const char* name;
        bool shown; // false: shown while not ready, so it fails on the next frame
        const char* action;
    };
    const End ends[] = {
        {"closed", true, "close"}, {"failed on screen", true, "fail"}, {"never ready", false, nullptr}};
    for (GameState state : {GameState::Menu, GameState::Video, GameState::Thropy, GameState::LevelMap}) {
        for (const End& end : ends) {
            SCOPED_TRACE(std::string(end.name) + " in state " + std::to_string(static_cast<int>(state)));
            AdWorld w;
            w.open_game();
            Orv_GameHandler& h = *Orv_GameHandler::get();
            h.gameState = state;
            h.ContinueVideo = true;
            w.clear();
            if (end.shown) {
                show(ads::Format::interstitial);
                EXPECT_EQ(w.engine().time.scale, 0);
                EXPECT_TRUE(audio::paused());
                const double t = w.engine().time.game_time;
                w.frames(30);
                EXPECT_EQ(w.engine().time.game_time, t);
                EXPECT_EQ(ads::act(end.action), std::nullopt);
            } else {
                ads::load_interstitial(AdsManager::Interstitial_Ads_adUnitId); // still ready: ignored
                ads::show_interstitial("ffffffffffffffff");
                w.frames(1);
            }
            w.frames(2);
            EXPECT_EQ(w.engine().time.scale, 1);
            EXPECT_FALSE(audio::paused());
            EXPECT_EQ(h.ContinueVideo, state != GameState::Video);
            EXPECT_EQ(count(w, "load", "interstitial"),
                      end.shown ? 1 : 0); // a unit still ready needs no load
            EXPECT_EQ(w.events("timescale").size(), end.shown ? 2u : 0u);
        }
    }
}

TEST(AdsManager, ARewardPaysTheHintOnceAndOnlyForAnAdvertThePlayerSaw) {
    struct Case {
        const char* name;
        std::vector<const char*> actions; // after the show; "raise" delivers a reward event directly
        bool hint;
    };
    const Case cases[] = {
        {"rewarded", {"reward"}, true},
        {"closed early", {"close"}, false},
        {"failed", {"fail"}, false},
        {"reward after the failure", {"fail", "raise"}, false},
        {"two rewards", {"raise", "raise", "close"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AdWorld w;
        w.open_game();
        w.at("/MainSceneCanvas/TopBar").set_active(true);
        SceneObject& hint = w.at("/MainSceneCanvas/TopBar/HintButton");
        hint.set_active(true);
        long long serial = 0;
        ads::rewarded_events().displayed.subscribe([&](auto&, const ads::AdInfo& i) { serial = i.serial; });
        int deactivations = 0;
        w.clear();
        show(ads::Format::rewarded);
        for (const char* a : c.actions) {
            if (std::string(a) == "raise") {
                ads::AdInfo info{AdsManager::Rewarded_Ads_adUnitId, ads::Format::rewarded, "simulated",
                                 serial};
                ads::rewarded_events().received_reward.raise(info.unit, ads::Reward{}, info);
                // The reward alone never lifts the freeze: the advert is still up.
                if (ads::on_screen()) {
                    EXPECT_EQ(w.engine().time.scale, 0);
                }
            } else {
                EXPECT_EQ(ads::act(a), std::nullopt) << a;
            }
        }
        for (auto& e : w.events("active"))
            deactivations += e["path"] == "/MainSceneCanvas/TopBar/HintButton" && e["on"] == false;
        EXPECT_EQ(hint.active_self(), !c.hint);
        EXPECT_EQ(deactivations, c.hint ? 1 : 0);
        EXPECT_EQ(w.engine().time.scale, 1);
        EXPECT_EQ(count(w, "load", "rewarded"), 1);
    }
}

// A reward while no hint is live (a revive offers the same advert) pays nothing and only resumes.
TEST(AdsManager, ARewardWithoutAHintOnlyResumes) {
    AdWorld w;
    w.open_game();
    show(ads::Format::rewarded);
    w.clear();
    EXPECT_EQ(ads::act("reward"), std::nullopt);
    EXPECT_EQ(w.engine().time.scale, 1);
    EXPECT_TRUE(w.events("active").empty());
    EXPECT_TRUE(log_lines(w).empty());
}

// Freezes overlap; each holder lifts only its own.
TEST(AdsManager, OverlappingFreezesDoNotLiftEachOther) {
    struct Case {
        const char* name;
        std::function<void(World&)> hold, release;
    };
    auto switch_of = [](World& w) -> game::UI_Manager& {
        w.at("/MainSceneCanvas/SettingsPanel").set_active(true);
        w.frames(1);
        return *w.at("/MainSceneCanvas/SettingsPanel/Frame/SoundSwitch").get<game::UI_Manager>();
    };
    const Case cases[] = {
        {"social SDK", [](World&) { sdk::social::hide_game(false); },
         [](World&) { sdk::social::hide_game(true); }},
        {"freeze control", [&](World& w) { switch_of(w).Time_Freeze(); },
         [&](World& w) { switch_of(w).Time_Play(); }},
    };
    for (const Case& c : cases) {
        for (bool other_first : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (other_first ? ", advert goes first" : ", advert goes last"));
            AdWorld w;
            w.open_game();
            c.hold(w);
            EXPECT_EQ(w.engine().time.scale, 0);
            show(ads::Format::interstitial);
            if (other_first) {
                EXPECT_EQ(ads::act("close"), std::nullopt);
                EXPECT_EQ(w.engine().time.scale, 0);
                EXPECT_FALSE(audio::paused()); // the advert's own pause is over
                c.release(w);
            } else {
                c.release(w);
                EXPECT_EQ(w.engine().time.scale, 0);
                EXPECT_TRUE(audio::paused());
                EXPECT_EQ(ads::act("close"), std::nullopt);
            }
            EXPECT_EQ(w.engine().time.scale, 1);
        }
    }
}

// The game scene reloads; the manager and its subscriptions stay one, though every initialise raises
// the initialised event again.
// A freeze left held when its engine went (the settings panel open at a quit) does not hold the next
// engine, even one built where the last one stood.
TEST(AdsManager, AFreezeDoesNotOutliveItsEngine) {
    alignas(Engine) unsigned char place[sizeof(Engine)];
    auto* first = new (place) Engine;
    game::GameFreeze::hold(game::GameFreeze::Holder::TimeFreeze);
    EXPECT_TRUE(game::GameFreeze::frozen());
    first->~Engine();
    auto* second = new (place) Engine;
    EXPECT_FALSE(game::GameFreeze::frozen());
    EXPECT_EQ(second->time.scale, 1);
    second->~Engine();
}

TEST(AdsManager, OneManagerAndOneSetOfSubscriptionsAcrossReloads) {
    AdWorld w;
    w.open_game();
    for (int i = 0; i < 2; ++i) {
        Orv_GameHandler::get()->RestartGame();
        w.frames(3);
    }
    ads::initialize();
    int managers = 0;
    w.engine().visit_all([&](SceneObject& o) { managers += o.get<AdsManager>() != nullptr; });
    EXPECT_EQ(managers, 1);
    EXPECT_EQ(ads::interstitial_events().hidden.count(), 1u);
    EXPECT_EQ(ads::rewarded_events().received_reward.count(), 1u);
    EXPECT_EQ(ads::initialized_event().count(), 1u);
    w.clear();
    show(ads::Format::interstitial);
    EXPECT_EQ(ads::act("close"), std::nullopt);
    EXPECT_EQ(count(w, "load", "interstitial"), 1);
}

} // namespace
} // namespace by::test

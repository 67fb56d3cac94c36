// The simulated ad SDK on its own: the unit cycle, its timing against frames, and the player's actions.
#include "platform/core/engine.h"
#include "platform/core/trace.h"
#include "platform/runtime/ad_overlay.h"
#include "platform/sdk/ads.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace by::test {
namespace {

namespace ads = sdk::ads;

// An engine running only the SDK, with the `ad` ops of the trace as "op format" words.
struct Sim {
    // Declared before the system, which takes a reference to it, and so destroyed after it.
    Engine engine;
    ads::AdSystem system{engine};
    std::vector<std::string> ops;
    // The SDK's state is global, so it is reset here as well as at the end, and each test starts
    // from the same point whatever ran before.
    Sim() {
        ads::reset();
        engine.add_system(&system);
        trace::set_writer([this](const std::string& line) {
            auto j = nlohmann::json::parse(line);
            if (j["ev"] == "ad")
                ops.push_back(j["op"].get<std::string>() + " " + j["format"].get<std::string>());
        });
    }
    ~Sim() {
        // The writer captures this object, so it is taken down before the members it writes to are
        // gone.
        trace::set_writer({});
        ads::reset();
    }
    // Steps of a sixtieth of a second, so 60 frames make one second of real time.
    void frames(int n) {
        for (int i = 0; i < n; ++i)
            engine.frame(1.0 / 60);
    }
    // Hands over the ops since the last call and empties the list, so each check sees only what
    // its own steps caused.
    std::vector<std::string> take() { return std::exchange(ops, {}); }
};

using Ops = std::vector<std::string>;

// The outcome is fixed when the load is asked for and delivered a frame later. Turning fill off in
// between therefore leaves u1 filled, while u2, asked for afterwards, fails.
TEST(AdSdk, ALoadIsAnsweredOnTheNextFrameAsFilledAtTheRequest) {
    Sim s;
    int loaded = 0, failed = 0;
    ads::interstitial_events().loaded.subscribe([&](auto&, auto&) { ++loaded; });
    ads::interstitial_events().load_failed.subscribe([&](auto&, auto&) { ++failed; });
    s.frames(1);
    ads::load_interstitial("u1");
    ads::load_interstitial("u1"); // while loading: ignored
    ads::set_fill(false);         // too late for the request already made
    EXPECT_EQ(loaded, 0);
    EXPECT_FALSE(ads::is_interstitial_ready("u1"));
    s.frames(1);
    EXPECT_EQ(loaded, 1);
    EXPECT_TRUE(ads::is_interstitial_ready("u1"));
    ads::load_interstitial("u1"); // while ready: ignored
    ads::load_rewarded_ad("u2");  // asked under nofill
    s.frames(1);
    // Counts interstitial failures only; the rewarded failure shows in the ops below.
    EXPECT_EQ(failed, 0);
    EXPECT_FALSE(ads::is_rewarded_ad_ready("u2"));
    // A single interstitial load is listed although three were asked for: the ignored ones leave
    // no trace.
    EXPECT_EQ(s.take(),
              (Ops{"load interstitial", "loaded interstitial", "load rewarded", "load_failed rewarded"}));
}

TEST(AdSdk, ShowingAReadyUnitCoversTheScreenAtOnceAndAnUnreadyOneFailsNextFrame) {
    Sim s;
    // Zero stands for no event yet, so the checks below rely on real serials being nonzero.
    long long displayed_serial = 0, failed_serial = 0;
    ads::interstitial_events().displayed.subscribe(
        [&](auto&, const ads::AdInfo& i) { displayed_serial = i.serial; });
    ads::rewarded_events().display_failed.subscribe(
        [&](auto&, auto&, const ads::AdInfo& i) { failed_serial = i.serial; });
    ads::load_interstitial("u1");
    s.frames(1);
    // Drops the load and its answer, so that the final list begins at the first show.
    s.take();
    ads::show_interstitial("u1");
    EXPECT_NE(displayed_serial, 0);
    ASSERT_TRUE(ads::on_screen());
    EXPECT_FALSE(ads::is_interstitial_ready("u1")); // on screen, not ready again
    // Asked for while the interstitial is still up. The failure arrives a frame later under its
    // own serial, and the interstitial is not hidden by it.
    ads::show_rewarded_ad("u2");                    // never loaded
    EXPECT_EQ(failed_serial, 0);
    s.frames(1);
    EXPECT_NE(failed_serial, 0);
    EXPECT_NE(failed_serial, displayed_serial);
    EXPECT_EQ(s.take(), (Ops{"show interstitial", "displayed interstitial", "show rewarded",
                             "display_failed rewarded"}));
}

// The advert's time is real time: it runs out while the game's time scale is 0.
TEST(AdSdk, AnAdvertClosesByItselfAfterItsSecondsARewardedOneRewardingFirst) {
    struct Case {
        ads::Format format;
        Ops closing;
    };
    for (const Case& c : {Case{ads::Format::interstitial, {"hidden interstitial"}},
                          Case{ads::Format::rewarded, {"reward rewarded", "hidden rewarded"}}}) {
        Sim s;
        ads::set_advert_seconds(1.0);
        s.engine.set_time_scale(0);
        const bool rewarded = c.format == ads::Format::rewarded;
        rewarded ? ads::load_rewarded_ad("u") : ads::load_interstitial("u");
        // The load is answered even at time scale 0, so it too does not depend on game time.
        s.frames(1);
        rewarded ? ads::show_rewarded_ad("u") : ads::show_interstitial("u");
        s.take();
        // The countdown starts with the first frame after the show: 59 of 60 steps leave 1/60 s of
        // the 1 s advert, and the next frame closes it.
        s.frames(59);
        ASSERT_TRUE(ads::on_screen());
        EXPECT_NEAR(ads::on_screen()->seconds_left, 1.0 / 60, 1e-6);
        EXPECT_TRUE(s.take().empty());
        s.frames(1);
        EXPECT_FALSE(ads::on_screen());
        EXPECT_EQ(s.take(), c.closing);
        rewarded ? ads::load_rewarded_ad("u") : ads::load_interstitial("u"); // the unit is free again
        // One op is the load itself; a request ignored because the unit was still busy would have
        // left none.
        EXPECT_EQ(s.take().size(), 1u);
    }
}

TEST(AdSdk, ThePlayersActionsOnTheAdvertOnScreen) {
    struct Case {
        ads::Format on_screen; // banner: none
        const char* action;
        const char* refusal; // nullptr: applied
        Ops ops;
    };
    // Each row is one action in one situation. A refused action must leave no ops, and a failure
    // on screen still ends with hidden, after display_failed.
    const Case cases[] = {
        {ads::Format::banner, "close", "no advert on screen", {}},
        {ads::Format::banner, "reward", "no advert on screen", {}},
        {ads::Format::interstitial, "reward", "an interstitial gives no reward", {}},
        {ads::Format::interstitial, "close", nullptr, {"hidden interstitial"}},
        {ads::Format::interstitial, "fail", nullptr, {"display_failed interstitial", "hidden interstitial"}},
        {ads::Format::rewarded, "close", nullptr, {"hidden rewarded"}},
        {ads::Format::rewarded, "reward", nullptr, {"reward rewarded", "hidden rewarded"}},
        {ads::Format::rewarded, "fail", nullptr, {"display_failed rewarded", "hidden rewarded"}},
        {ads::Format::rewarded, "skip", "unknown advert action \"skip\"", {}},
    };
    for (const Case& c : cases) {
        // Made anew for each row, so an advert left up by a refused action does not reach the next
        // one.
        Sim s;
        if (c.on_screen == ads::Format::interstitial) {
            ads::load_interstitial("u");
            s.frames(1);
            ads::show_interstitial("u");
        } else if (c.on_screen == ads::Format::rewarded) {
            ads::load_rewarded_ad("u");
            s.frames(1);
            ads::show_rewarded_ad("u");
        }
        s.take();
        const auto refusal = ads::act(c.action);
        // An applied action returns no value, and both sides then become an empty string.
        EXPECT_EQ(refusal.value_or(""), c.refusal ? c.refusal : "") << c.action;
        EXPECT_EQ(s.take(), c.ops) << c.action;
        // An advert stays up only where there was one and the action was refused: true for a
        // reward on an interstitial, false for a close on it and for the banner rows.
        EXPECT_EQ(ads::on_screen().has_value(), c.refusal && c.on_screen != ads::Format::banner) << c.action;
    }
}

// The window's taps on the advert: its close control closes it without reward, the rest is a click.
TEST(AdSdk, ATapOnTheCloseControlClosesTheAdvertAndAnyOtherIsAClick) {
    Sim s;
    int clicks = 0;
    ads::rewarded_events().clicked.subscribe([&](auto&, auto&) { ++clicks; });
    ads::load_rewarded_ad("u");
    s.frames(1);
    ads::show_rewarded_ad("u");
    s.take();
    const render::Size screen{540, 960};
    // Taken from the overlay for the same screen size, so the second tap follows the control if
    // the layout moves.
    const render::Rect x = runtime::AdOverlay::close_control(screen);
    // The middle of the 540 by 960 screen, away from the close control: a click that leaves the
    // advert up.
    runtime::AdOverlay::tap({270, 480}, screen);
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(runtime::AdOverlay::covering());
    runtime::AdOverlay::tap(x.center(), screen);
    EXPECT_FALSE(runtime::AdOverlay::covering());
    // No reward op before hidden, and the click adds no ad op of its own.
    EXPECT_EQ(s.take(), (Ops{"hidden rewarded"}));
}

} // namespace
} // namespace by::test

// Adverts in the chapters of the game scene: an interstitial after a video stage freezes the game and
// its clip until it goes, the hint buys the stage's answer with a rewarded advert, and a solved
// puzzle's interstitial leads on to its completion.
#include "ads_test_util.h"

#include "game/ads/AdsManager.h"
#include "game/flow/Orv_GameHandler.h"
#include "game/puzzle/Panel_Opener.h"
#include "game/screens/app_settings.h"
#include "game/video/ChoiceManager.h"
#include "game/video/Video_Generator.h"

#include "platform/store/store.h"
#include "platform/video/video_player.h"

#include <gtest/gtest.h>
#include <optional>

namespace by::test {
namespace {

using game::AdsManager;
using game::Video_Generator;
using State = Video_Generator::MyEnum;
namespace ads = sdk::ads;

// Throws instead of returning null, so a scene without the component ends the test with a message.
// The lookup runs anew on each call, so nothing here is held from one scene to the next.
Video_Generator& sequencer(World& w) {
    auto* g = w.engine().find_component<Video_Generator>();
    if (!g) throw std::runtime_error("no live video sequencer");
    return *g;
}

// Runs the chapter until the first stage's answer panel waits with the hint button up.
void until_the_answer_panel(World& w) {
    // A fatal assertion leaves only the function it stands in: after 30 s without the panel this
    // helper returns, the failure is recorded and the caller goes on to its next line.
    ASSERT_TRUE(w.run_until(
        [&] {
            auto* hint = w.engine().find_path("/MainSceneCanvas/TopBar/HintButton");
            return w.engine().find("PanelChoice(Clone)") && hint && hint->active_in_scene();
        },
        30.0));
}

// Copies, in order, the events named ev from index from onwards. Callers take all_events().size()
// as a mark before an action and so see only what followed it; a mark loses its meaning if the
// events are cleared in between.
std::vector<Event> since(const World& w, std::size_t from, const std::string& ev) {
    std::vector<Event> out;
    for (std::size_t i = from; i < w.all_events().size(); ++i)
        if (w.all_events()[i]["ev"] == ev) out.push_back(w.all_events()[i]);
    return out;
}

// Both endings must resume the game alike, so each runs the whole course in a fresh world: answer
// the first stage, wait for the advert, check the freeze, end the advert, check the resume.
TEST(VideoAdverts, AnInterstitialAfterTheFirstStageHoldsTheGameAndItsClipUntilItGoes) {
    for (const char* end : {"close", "fail"}) {
        SCOPED_TRACE(end);
        AdWorld w;
        w.open_game();
        w.start_video_chapter();
        until_the_answer_panel(w);
        tap(w, w.engine().find("ChoiceA")->path());
        // The next stage starts 0.5 s before the answer's end and shows its advert 0.5 s later.
        const std::size_t mark = w.all_events().size();
        // Gives the time of the first event after the mark whose field holds value, or nothing if
        // there is none yet, so the same helper serves as a wait condition and as a time reading.
        auto event_time = [&](const std::string& ev, const std::string& field, const Event& value) {
            for (auto& e : since(w, mark, ev))
                if (e[field] == value) return std::optional<double>(e["t"].get<double>());
            return std::optional<double>();
        };
        ASSERT_TRUE(w.run_until([&] { return event_time("ad", "op", "displayed").has_value(); }, 30.0));
        const auto stage_2 = event_time("set", "key", "Stage");
        ASSERT_TRUE(stage_2.has_value());
        EXPECT_EQ(by::store::current().get_int("Stage"), 2);
        // With a tolerance of 0.03 a gap from 0.47 to 0.53 s passes.
        EXPECT_NEAR(*event_time("ad", "op", "displayed") - *stage_2, 0.5, 0.03);
        auto* clip = sequencer(w).Current_Player.get();
        ASSERT_NE(clip, nullptr);
        EXPECT_EQ(w.engine().time.scale, 0);
        EXPECT_TRUE(clip->is_paused());
        ASSERT_FALSE(since(w, mark, "video").empty());
        EXPECT_EQ(since(w, mark, "video").back()["op"], "pause");
        EXPECT_EQ(since(w, mark, "pause").size(), 1u);

        // Taken once the freeze is on and compared exactly below: at a time scale of 0 nothing may
        // be added, not even a rounding error's worth.
        const double game_time = w.engine().time.game_time, clip_time = clip->time();
        const State state = sequencer(w).myDropDown;
        const std::size_t frozen = w.all_events().size();
        w.seconds(2.0);
        EXPECT_EQ(w.engine().time.game_time, game_time);
        EXPECT_EQ(clip->time(), clip_time);
        EXPECT_EQ(sequencer(w).myDropDown, state);
        EXPECT_TRUE(since(w, frozen, "video").empty()) << "nothing of the chapter moves";
        EXPECT_TRUE(since(w, frozen, "set").empty());

        EXPECT_EQ(ads::act(end), std::nullopt);
        EXPECT_EQ(w.engine().time.scale, 1);
        EXPECT_FALSE(clip->is_paused());
        EXPECT_FALSE(game::Orv_GameHandler::get()->ContinueVideo);
        // Counted from frozen, so interstitial loads from before the advert's end stay out;
        // closing and failing must each ask for exactly one replacement.
        const auto loads = since(w, frozen, "ad");
        EXPECT_EQ(std::count_if(loads.begin(), loads.end(),
                                [](auto& e) { return e["op"] == "load" && e["format"] == "interstitial"; }),
                  1);
        w.seconds(0.5);
        EXPECT_GT(clip->time(), clip_time);
    }
}

TEST(VideoAdverts, AHintBuysTheAnswerOfAPressOfA) {
    struct Case {
        const char* name;
        bool fill;          // false: no advert is ever ready
        const char* action; // what the player does with the advert
        bool vibration;
        bool answered;
    };
    // Only the reward buys the answer; the second row differs from the first by the vibration
    // setting alone, which must change the haptics and nothing else.
    const Case cases[] = {
        {"watched to its reward", true, "reward", true, true},
        {"watched, vibration off", true, "reward", false, true},
        {"closed early", true, "close", true, false},
        {"failed to play", true, "fail", true, false},
        {"no advert ready", false, nullptr, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AdWorld w;
        // Must precede open_game, which lets the first loads answer; set later, an advert could
        // already be ready in the case that wants none.
        ads::set_fill(c.fill);
        w.open_game();
        if (!c.vibration) by::store::current().set_string("Vibration_State", "Off");
        w.start_video_chapter();
        until_the_answer_panel(w);
        const std::size_t mark = w.all_events().size();
        tap(w, "/MainSceneCanvas/TopBar/HintButton");
        // The press is tracked before the advert ends, and also when no advert is ready, so one
        // event is due in all five cases.
        const auto tracks = since(w, mark, "track");
        ASSERT_EQ(tracks.size(), 1u);
        EXPECT_EQ(tracks[0]["token"], app::sdk_settings().hint_token);
        EXPECT_EQ(ads::on_screen().has_value(), c.fill);
        if (c.action) {
            EXPECT_EQ(ads::act(c.action), std::nullopt);
        }
        w.frames(2);

        SceneObject& hint = w.at("/MainSceneCanvas/TopBar/HintButton");
        auto* panel = w.engine().find_component<game::ChoiceManager>();
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(hint.active_self(), !c.answered);
        EXPECT_EQ(panel->Current_Choice, c.answered ? "A" : "");
        EXPECT_EQ(sequencer(w).myDropDown, c.answered ? State::Select_True : State::Loop);
        EXPECT_EQ(w.engine().time.scale, 1);
        int heavy = 0, haptics = 0;
        for (auto& e : since(w, mark, "haptic")) {
            ++haptics;
            heavy += e["kind"] == "heavy";
        }
        EXPECT_EQ(heavy, c.answered && c.vibration ? 1 : 0);
        if (!c.answered) continue;
        EXPECT_EQ(panel->_ThisButton.get(), panel->Buttons[0].get())
            << "the mark goes on answer A, not the hint";

        // The stage goes on as after a press of A: the correct clip, then the next stage.
        ASSERT_TRUE(w.run_until([] { return by::store::current().get_int("Stage") == 2; }, 30.0));
        bool correct_played = false;
        for (auto& e : since(w, mark, "video"))
            correct_played = correct_played || (e["op"] == "play" && e["clip"] == "Videos/1_1_correct");
        EXPECT_TRUE(correct_played);
        // Starts from the mark again to take in the rest of the stage. Haptics counted above may
        // enter twice, which does not matter, since only zero or more than zero is checked.
        for (auto& e : since(w, mark, "haptic"))
            haptics += e["kind"] != "heavy";
        EXPECT_EQ(haptics > 0, c.vibration) << "vibration off: no haptic at all";
    }
}

// The solved puzzle's panel waits for its interstitial: however it ends, the completion goes on once
// (one cloud, one building claim); with no result panel open the end is one line and a resume.
TEST(PuzzleAdverts, AnInterstitialEndingInAPuzzleContinuesItsCompletionOnce) {
    for (bool opener_open : {true, false}) {
        for (const char* end : {"close", "fail"}) {
            SCOPED_TRACE(std::string(end) + (opener_open ? " with the panel open" : " with no panel"));
            AdWorld w;
            w.open_game();
            by::store::current().set_int("activatedTropy", 1);
            by::store::current().set_int("GeneralLevel", 2);
            // The two stored values must be in place before this tap, which is to open a puzzle;
            // the next line makes sure that it did before anything is built on it.
            tap(w, "/MainSceneCanvas/PlayButton");
            ASSERT_EQ(game::Orv_GameHandler::get()->gameState, game::GameState::Puzzle);
            if (opener_open) {
                SceneObject* opener = nullptr;
                // The panel is matched by its Panel_Name and not by a path; were there several,
                // the last one visited would be taken.
                w.engine().visit_all([&](SceneObject& o) {
                    if (auto* p = o.get<game::Panel_Opener>(); p && p->Panel_Name == "Complete_Panel")
                        opener = &o;
                });
                ASSERT_NE(opener, nullptr);
                opener->set_active(true);
                w.frames(1);
            }
            ASSERT_TRUE(ads::is_interstitial_ready(AdsManager::Interstitial_Ads_adUnitId));
            const std::size_t mark = w.all_events().size();
            // Shown straight through the SDK, not by solving the puzzle, so the test covers what
            // the game does when the advert ends and not what brings it up.
            ads::show_interstitial(AdsManager::Interstitial_Ads_adUnitId);
            EXPECT_EQ(ads::act(end), std::nullopt);
            w.frames(2);
            int clouds = 0;
            for (auto& e : since(w, mark, "sound"))
                clouds += e["op"] == "play" && e["name"] == "Cloud_Panel_Switch_Sound";
            EXPECT_EQ(clouds, opener_open ? 1 : 0);
            EXPECT_EQ(w.at("/CloudCanvas/CloudEffectPanel").active_self(), opener_open);
            const auto lines = since(w, mark, "log");
            EXPECT_EQ(lines.size(), opener_open ? 0u : 1u);
            EXPECT_EQ(w.engine().time.scale, 1);
        }
    }
}

} // namespace
} // namespace by::test

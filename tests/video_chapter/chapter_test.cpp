// A whole video chapter answered right, in the real game scene: the clips in order, the moments the
// sequencer moves on (in clip time, at speed 1.25), the stage counter, the keys and the chapter's end.
#include "chapter.h"

#include "game/flow/Orv_GameHandler.h"
#include "game/video/GameManagerSingleton.h"

#include "platform/core/registry.h"
#include "platform/store/store.h"
#include "platform/ui/image.h"

#include <gtest/gtest.h>

#include <vector>

namespace by::test {
namespace {

using game::GameManagerSingleton;
using State = game::Video_Generator::MyEnum;

constexpr double speed = 1.25;
// A threshold is met in the first physics step at or past it (steps are 0.02 s of game time, players
// move on once a frame of 1/60 s), so a moment may come up to a step and a frame late.
constexpr double step_in_clip = (0.02 + 1.0 / 60.0) * speed + 1e-6;

// Writes down every value the shared stage counter takes, as physics steps and frames see it: the
// sequencer raises it in a step and an indicator raises it again in the same frame.
class StageWatch : public Component {
public:
    std::vector<int> seen{GameManagerSingleton::StageIndex};
    void on_physics_step() override { note(); }
    void on_frame() override { note(); }
    static void describe(Describer<StageWatch>&) {}

private:
    void note() {
        if (GameManagerSingleton::StageIndex != seen.back()) seen.push_back(GameManagerSingleton::StageIndex);
    }
};

TEST(WholeChapter, ThreeRightAnswersPlayEveryClipOnceAndCompleteTheChapter) {
    static const bool registered = [] {
        Registry::get().add<StageWatch>("StageWatch");
        return true;
    }();
    ASSERT_TRUE(registered);
    World w;
    auto& store = by::store::current();
    play_chapter(w, 3);
    // A root object after the scene's: its hooks run after the sequencer's and the indicators'.
    auto* watch = w.engine().create_object("StageWatch")->add<StageWatch>();
    for (int stage = 1; stage <= 3; ++stage) {
        SCOPED_TRACE(stage);
        answer(w, 'A');
        ASSERT_TRUE(run_past(w, State::Select_True));
    }
    w.frames(2);
    EXPECT_EQ(watch->seen, (std::vector<int>{2, 3, 5, 6, 8, 9}));

    std::vector<std::string> clips;
    for (auto& e : w.events("video"))
        if (e["op"] == "play") clips.push_back(e["clip"]);
    EXPECT_EQ(clips, (std::vector<std::string>{"Videos/3_1_intro", "Videos/3_1_loop", "Videos/3_1_correct",
                                               "Videos/3_2_intro", "Videos/3_2_loop", "Videos/3_2_correct",
                                               "Videos/3_3_intro", "Videos/3_3_loop", "Videos/3_3_correct",
                                               "Videos/panel_chapter_complete"}));

    std::vector<double> marks;
    for (auto& e : w.events("active"))
        if (e["path"] == std::string(panel) + "/ChoiceA/RightMark" && e["on"] == true)
            marks.push_back(e["t"]);
    ASSERT_EQ(marks.size(), 3u) << "one result mark per stage";

    // Clips are 4 s (intro, answers): the loop 1.0 s before the intro's end, the next stage 0.5 s
    // before the answer's end.
    for (int stage = 1; stage <= 3; ++stage) {
        SCOPED_TRACE(stage);
        const std::string base = "Videos/3_" + std::to_string(stage);
        const double intro = played_at(w, base + "_intro");
        const double correct = played_at(w, base + "_correct");
        EXPECT_NEAR((played_at(w, base + "_loop") - intro) * speed, 3.0, step_in_clip);
        const double next = stage < 3 ? played_at(w, "Videos/3_" + std::to_string(stage + 1) + "_intro")
                                      : played_at(w, "Videos/panel_chapter_complete");
        EXPECT_NEAR((next - correct) * speed, 3.5, step_in_clip);
        // The mark shows 2.0 s before the end; every vibration falls between 2.0 and 0.5 s before it.
        EXPECT_NEAR((marks.at(static_cast<std::size_t>(stage - 1)) - correct) * speed, 2.0, step_in_clip);
        int buzzes = 0;
        for (auto& e : w.events("haptic")) {
            const double t = e["t"].get<double>();
            if (e["kind"] != "success" || t < correct || t > next + 1e-9) continue;
            ++buzzes;
            EXPECT_GE((t - correct) * speed, 2.0 - 1e-6);
            EXPECT_LE((t - correct) * speed, 3.5 + step_in_clip);
        }
        EXPECT_GT(buzzes, 0);
    }

    std::vector<int> stages;
    for (auto& e : w.events("set"))
        if (e["key"] == "Stage") stages.push_back(e["int"]);
    EXPECT_EQ(stages, (std::vector<int>{1, 2, 3, 1})) << "the sequencer's start writes 1";
    EXPECT_EQ(store.get_int("Level"), 4);
    EXPECT_EQ(store.get_int("GeneralLevel"), 6);
    EXPECT_EQ(store.get_int("activatedTropy"), 0);
    const auto frame_of = [&](const char* key) {
        for (auto& e : w.events("set"))
            if (e["key"] == key) return e["f"].get<long long>();
        return -1LL;
    };
    EXPECT_EQ(frame_of("Level"), frame_of("GeneralLevel"));
    EXPECT_EQ(frame_of("Level"), frame_of("activatedTropy"));

    w.seconds(1.0);
    int opened = 0;
    for (auto& e : w.events("active"))
        if (e["path"] == "/MainSceneCanvas/VideoCompletedPanel" && e["on"] == true) ++opened;
    EXPECT_EQ(opened, 1);
    EXPECT_TRUE(w.has("sound", {{"op", "stop"}, {"object", "videosound"}}));
    EXPECT_TRUE(w.has("anim", {{"path", "/CloudCanvas/CloudEffectPanel"}, {"trigger", "Activate"}}));
    EXPECT_EQ(w.events("haptic").front()["kind"], "heavy");
}

TEST(WholeChapter, EachStageShowsItsOwnPictures) {
    World w;
    play_chapter(w, 1);
    for (int stage = 1; stage <= 3; ++stage) {
        SCOPED_TRACE(stage);
        ASSERT_TRUE(w.run_until([&] { return w.engine().find_path(panel); }, 10));
        w.frames(2);
        const std::string prefix = "Choices/1/1-" + std::to_string(stage) + "/";
        EXPECT_EQ(w.at(std::string(panel) + "/ChoiceA/Picture").get<ui::Image>()->picture, prefix + "0");
        EXPECT_EQ(w.at(std::string(panel) + "/ChoiceB/Picture").get<ui::Image>()->picture, prefix + "1");
        answer(w, 'A');
        run_past(w, State::Select_True);
    }
    for (auto& e : w.events("log"))
        EXPECT_NE(e["level"], "error") << e.dump();
}

TEST(WholeChapter, AnswerAIsOnTheLeftOneTimeInThree) {
    World w;
    play_chapter(w, 1);
    SceneObject& canvas = w.at("/MainSceneCanvas");
    int left = 0;
    const int panels = 600;
    for (int i = 0; i < panels; ++i) {
        SceneObject* copy = w.engine().spawn("Templates/PanelChoice", &canvas);
        w.frames(1);
        const float ax = copy->child(0)->local_position.x;
        EXPECT_EQ(ax, -copy->child(1)->local_position.x);
        left += ax < 0;
        w.engine().destroy(copy);
    }
    EXPECT_NEAR(static_cast<double>(left) / panels, 1.0 / 3.0, 0.06);
}

} // namespace
} // namespace by::test

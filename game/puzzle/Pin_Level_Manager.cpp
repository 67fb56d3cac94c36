#include "game/puzzle/Pin_Level_Manager.h"

#include "game/puzzle/Attempt.h"
#include "game/puzzle/Panel_Opener.h"
#include "game/puzzle/Puzzle_Hint.h"
#include "game/puzzle/Tags.h"
#include "game/screens/GameScreens.h"
#include "game/screens/PanelVideoHandler.h"
#include "game/screens/app_settings.h"

#include "platform/core/registry.h"
#include "platform/store/store.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"
#include "platform/video/video_player.h"

#include <string>

namespace by::game {
namespace {

constexpr int last_puzzle = 10;

void destroy_rock() {
    if (SceneObject* rock = engine().find(names::Rock)) engine().destroy(rock);
}

} // namespace

void Pin_Level_Manager::on_start() {
    MoveToNextPuzzle();
}

void Pin_Level_Manager::spawn_templates() {
    if (spawned_) return;
    spawned_ = true;
    for (const Template& t : Pin_Level_Templates)
        if (SceneObject* root = engine().spawn(t, &object())) {
            // The root stands for its puzzle, not for a copy: scenarios and authors name it as authored.
            if (root->name.ends_with("(Clone)")) root->name.resize(root->name.size() - 7);
            root->set_active(false);
            Pin_Levels.emplace_back(root);
        }
}

void Pin_Level_Manager::show_hint(const SceneObject* root) {
    auto* text = Hint_Text ? Hint_Text->get<ui::Text>() : nullptr;
    if (!text) return;
    // A puzzle without a hint of its own gets the scene's general line back, not the last one's.
    if (!hint_read_) {
        authored_hint_ = text->text;
        hint_read_ = true;
    }
    const auto* hint = root ? root->get<Puzzle_Hint>() : nullptr;
    text->set_text(hint && !hint->Hint.empty() ? hint->Hint : authored_hint_);
}

void Pin_Level_Manager::MoveToNextPuzzle() {
    spawn_templates();
    auto& store = by::store::current();
    app::set_screen_never_sleeps();
    // Only a damaged store holds a negative counter; it starts over like one past the last puzzle.
    int level = store.get_int("Pin_Level");
    if (level > last_puzzle || level < 0) {
        store.set_int("Pin_Level", 0);
        level = 0;
    }
    if (SceneObject* label = wired(Level_Text, *this, "Level_Text"))
        if (auto* text = label->get<ui::Text>()) text->set_text("PUZZLE " + std::to_string(level + 1));
    for (const Handle<SceneObject>& root : Pin_Levels)
        if (root && root->active_self()) root->set_active(false);
    const SceneObject* shown = nullptr;
    if (level < static_cast<int>(Pin_Levels.size()) && Pin_Levels[level]) {
        Pin_Levels[level]->set_active(true);
        shown = Pin_Levels[level].get();
    }
    show_hint(shown);
    attempt::begin();
}

void Pin_Level_Manager::Complete() {
    if (auto* opener = engine().find_component<Panel_Opener>()) {
        if (auto* image = opener->object().get<ui::Image>()) image->set_enabled(true);
        if (const auto& video = opener->PuzzleCompletedVideo) {
            video->object().set_active(false);
            if (auto* handler = video->object().get<PanelVideoHandler>(); handler && handler->nextLoopVideo)
                handler->nextLoopVideo->object().set_active(false);
        }
        // Left on, the content would show at once over the next solved puzzle, and its continue
        // control would cut that puzzle's sequence short before its advert and claim.
        if (opener->Completed_Panel) opener->Completed_Panel->set_active(false);
    }
    by::store::current().set_string("failedPuzzle", "false");
    destroy_rock();
    if (GameScreens* handler = GameScreens::get()) handler->Switch_Scene();
}

void Pin_Level_Manager::Fail() {
    by::store::current().set_string("failedPuzzle", "true");
    destroy_rock();
    if (GameScreens* handler = GameScreens::get()) handler->RestartGame();
}

void Pin_Level_Manager::GoMainMenu() {
    by::store::current().set_string("failedPuzzle", "false");
    destroy_rock();
    if (GameScreens* handler = GameScreens::get()) handler->RestartGame();
}

void Pin_Level_Manager::describe(Describer<Pin_Level_Manager>& d) {
    d.field("Pin_Levels", &Pin_Level_Manager::Pin_Levels)
        .field("Pin_Level_Templates", &Pin_Level_Manager::Pin_Level_Templates)
        .field("Level_Text", &Pin_Level_Manager::Level_Text)
        .field("Hint_Text", &Pin_Level_Manager::Hint_Text)
        .op("MoveToNextPuzzle", &Pin_Level_Manager::MoveToNextPuzzle)
        .op("Complete", &Pin_Level_Manager::Complete)
        .op("Fail", &Pin_Level_Manager::Fail)
        .op("GoMainMenu", &Pin_Level_Manager::GoMainMenu);
}

} // namespace by::game

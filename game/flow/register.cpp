/*
 * Builds the tables by which scene content finds enum values and component types by name. The
 * sound names and two enumerations go in first, then this area's components along with the types
 * that the ads, settings, maps, puzzle and video functions add, and the button click is installed
 * last. Content read before this has run would find none of these names.
 */
#include "game/flow/register.h"

#include "game/ads/register_ads.h"
#include "game/audio/ButtonClick.h"
#include "game/audio/GameAssets.h"
#include "game/audio/SoundManager.h"
#include "game/flow/Intro_Manager.h"
#include "game/flow/Loading_Manager.h"
#include "game/flow/Orv_GameHandler.h"
#include "game/flow/Pause_Manager.h"
#include "game/flow/SceneHandler.h"
#include "game/flow/SplashScript.h"
#include "game/maps/Orv_BuildingMapManager.h"
#include "game/maps/Orv_LevelMapManager.h"
#include "game/maps/Orv_TrophyManager.h"
#include "game/maps/register.h"
#include "game/puzzle/register.h"
#include "game/screens/CloudManager.h"
#include "game/screens/PanelVideoHandler.h"
#include "game/settings/register_settings.h"
#include "game/video/GameManagerSingleton.h"
#include "game/video/Object_Manager.h"
#include "game/video/register.h"

#include "platform/core/registry.h"
#include "platform/core/resources.h"

namespace by::game {

void register_types() {
    register_sound_names();
    // The strings are the spelling content uses, so "Thropy" has to stay as it is even if the
    // enumerator is renamed.
    EnumNames::add<GameState>({{"Menu", GameState::Menu},
                               {"Puzzle", GameState::Puzzle},
                               {"Video", GameState::Video},
                               {"Thropy", GameState::Thropy},
                               {"Building", GameState::Building},
                               {"LevelMap", GameState::LevelMap}});
    EnumNames::add<PanelVideoHandler::PanelType>(
        {{"Puzzle", PanelVideoHandler::PanelType::Puzzle}, {"Video", PanelVideoHandler::PanelType::Video}});

    auto& r = Registry::get();
    // The string is the key and the template argument the class: a class can be renamed in C++ as
    // long as its string stays the same.
    r.add<GameManagerSingleton>("GameManagerSingleton");
    r.add<Orv_GameHandler>("Orv_GameHandler");
    r.add<SplashScript>("SplashScript");
    r.add<Loading_Manager>("Loading_Manager");
    r.add<Intro_Manager>("Intro_Manager");
    r.add<SceneHandler>("SceneHandler");
    r.add<CurrentChapterSelect>("CurrentChapterSelect");
    r.add<CloudManager>("CloudManager");
    r.add<Object_Manager>("Object_Manager");
    r.add<PanelVideoHandler>("PanelVideoHandler");
    r.add<Pause_Manager>("Pause_Manager");
    r.add<GameAssets>("GameAssets");
    resources::require_template("GameAssets", "Loading_Manager");
    // A type of one of these areas belongs in that area's own function; listing it here too would
    // register it twice.
    register_ads_types();
    register_settings_types();
    r.add<Orv_LevelMapManager>("Orv_LevelMapManager");
    r.add<Orv_TrophyManager>("Orv_TrophyManager");
    r.add<Orv_BuildingMapManager>("Orv_BuildingMapManager");
    register_maps();
    register_puzzle_types();
    register_video_types();
    install_button_click();
}

} // namespace by::game

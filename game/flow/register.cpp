#include "flow/register.h"

#include "ads/register_ads.h"
#include "audio/ButtonClick.h"
#include "audio/GameAssets.h"
#include "audio/SoundManager.h"
#include "flow/Intro_Manager.h"
#include "flow/Loading_Manager.h"
#include "flow/Orv_GameHandler.h"
#include "flow/Pause_Manager.h"
#include "flow/SceneHandler.h"
#include "flow/SplashScript.h"
#include "maps/Orv_BuildingMapManager.h"
#include "maps/Orv_LevelMapManager.h"
#include "maps/Orv_TrophyManager.h"
#include "maps/register.h"
#include "puzzle/register.h"
#include "screens/CloudManager.h"
#include "screens/PanelVideoHandler.h"
#include "settings/register_settings.h"
#include "video/GameManagerSingleton.h"
#include "video/Object_Manager.h"
#include "video/register.h"

#include "core/registry.h"
#include "core/resources.h"

namespace by::game {

void register_types() {
    register_sound_names();
    EnumNames::add<GameState>({{"Menu", GameState::Menu},
                               {"Puzzle", GameState::Puzzle},
                               {"Video", GameState::Video},
                               {"Thropy", GameState::Thropy},
                               {"Building", GameState::Building},
                               {"LevelMap", GameState::LevelMap}});
    EnumNames::add<PanelVideoHandler::PanelType>(
        {{"Puzzle", PanelVideoHandler::PanelType::Puzzle}, {"Video", PanelVideoHandler::PanelType::Video}});

    auto& r = Registry::get();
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

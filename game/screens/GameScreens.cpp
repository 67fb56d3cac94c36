#include "screens/GameScreens.h"

#include "store/store.h"

namespace by::game {

Handle<GameScreens> GameScreens::instance;

bool game_finished() {
    return by::store::current().get_int("Level") > 11;
}

} // namespace by::game

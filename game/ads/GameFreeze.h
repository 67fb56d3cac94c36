#pragma once
// The game's freeze: time scale 0 while anything holds it (a full-screen advert, the social SDK hiding
// the game, the settings' freeze control), so one holder letting go never lifts another's freeze. Audio
// is paused while an advert holds.
namespace by::game {

class GameFreeze {
public:
    enum class Holder { Advert, SocialHidden, TimeFreeze };
    static void hold(Holder holder);
    static void release(Holder holder);
    static bool held(Holder holder);
    static bool frozen();
};

} // namespace by::game

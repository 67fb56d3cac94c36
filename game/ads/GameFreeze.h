#pragma once
// The game's freeze: time scale 0 while anything holds it (a full-screen advert, the social SDK hiding
// the game, the settings' freeze control, the pause panel, the app in the background), so one holder
// letting go never lifts another's freeze. While frozen the game's world takes no input (panels' buttons
// still do); audio is paused while an advert, the pause or the background holds.
namespace by::game {

class GameFreeze {
public:
    enum class Holder { Advert, SocialHidden, TimeFreeze, Pause, Background };
    static void hold(Holder holder);
    static void release(Holder holder);
    static bool held(Holder holder);
    static bool frozen();
};

} // namespace by::game

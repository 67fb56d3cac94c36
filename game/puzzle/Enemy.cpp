/*
 * Walks an enemy in a fixed direction and fails the puzzle when it touches Boran or Yelli. Hitting
 * a Plane sets Walk_State, on_frame then moves the enemy, and a catch opens the fail panel and
 * stops the walk. The collision and trigger handlers share isFinished, so one enemy reports one
 * catch whichever of them sees it first. Lasting contact with liquid or a lethal object dissolves
 * the enemy, whether or not it has caught anyone.
 */
#include "game/puzzle/Enemy.h"

#include "game/audio/SoundManager.h"
#include "game/puzzle/Boran_Pin.h"
#include "game/puzzle/Follow_The_Path.h"
#include "game/puzzle/Outcome.h"
#include "game/puzzle/Pieces.h"
#include "game/puzzle/Pull_Controller.h"
#include "game/puzzle/Yelli_Pin.h"

#include "platform/anim/animation_controller.h"
#include "platform/audio/audio_source.h"
#include "platform/core/log.h"
#include "platform/core/registry.h"
#include "platform/store/store.h"

namespace by::game {
namespace {

Vec2 direction_of(Enemy::Enemy_Direction d) {
    using D = Enemy::Enemy_Direction;
    switch (d) {
    case D::Left:
        return {-1, 0};
    case D::Right:
        return {1, 0};
    case D::Up:
        return {0, 1};
    case D::Down:
        return {0, -1};
    }
    // Reached only by a value outside the four cases; such an enemy plays its walk without moving.
    return {0, 0};
}

bool is_character(const SceneObject& o) {
    return o.tag == "Boran" || o.tag == "Yelli";
}

// With no Pull_Controller there are no panels to pass on; the catch still stops the enemy.
void open_fail_panel() {
    if (Pull_Controller* holder = Pull_Controller::find())
        outcome::fail_panel_step(holder->Failed_Object, holder->Completed_Object);
}

// A Yelli without a Follow_The_Path counts as not swimming, so she gets the sad animation.
bool swims(const SceneObject& yelli) {
    const auto* path = yelli.get<Follow_The_Path>();
    return path && path->Drop_Down_2 == Follow_The_Path::Anim_State::Sea;
}

} // namespace

// The sound belongs to the first enabling only; switching the enemy off and on again does not
// repeat it. Objects with other names start silently.
void Enemy::on_enable() {
    if (enabled_once_) return;
    enabled_once_ = true;
    if (object().name == "Bear")
        SoundManager::PlaySound(SoundManager::Sound::BearRoarSound);
    else if (object().name == "Mummy")
        SoundManager::PlaySound(SoundManager::Sound::Mummy_Idle_Sound);
}

void Enemy::on_frame() {
    if (!Walk_State) return;
    const Vec2 d = direction_of(myDropDown);
    // Speed is in units per second: Speed 2 and a frame of 0.02 s give a step of 0.04.
    const float step = Speed * static_cast<float>(engine().time.delta);
    outcome::translate_own_axes(object(), {d.x * step, d.y * step});
    pieces::play(object(), "Walk");
}

void Enemy::stop_and_hit() {
    // Left set, this would let the next on_frame play "Walk" over the "Idle" started here.
    Walk_State = false;
    pieces::play(object(), "Idle");
    if (Pull_Controller* holder = Pull_Controller::find())
        pieces::spawn_effect(holder->Hit, object().position(), object());
}

void Enemy::on_collision_begin(const Contact& contact) {
    if (!contact.other) return;
    SceneObject& other = *contact.other;
    if (is_character(other) && !isFinished) {
        // Set before anything else happens, so a further contact with either character is no
        // second catch.
        isFinished = true;
        auto& store = by::store::current();
        store.set_string("Puzzle_State", "Failed");
        log::debug(store.get_string("Puzzle_State"));
        open_fail_panel();
        stop_and_hit();
        // A character without its component cannot look sad; the catch stands all the same.
        if (other.tag == "Boran") {
            if (auto* boran = other.get<Boran_Pin>()) pieces::play(boran->Boran_Anim.get(), "Boran_Sad");
        } else if (!swims(other)) {
            if (auto* yelli = other.get<Yelli_Pin>()) pieces::play(yelli->Yelli_Anim.get(), "Yelli_Sad");
        }
    }
    // A landing starts the walk; one after a catch (the enemy bounced off the one it caught) does not:
    // a caught character's enemy stays stopped.
    if (other.tag == "Plane" && !isFinished) Walk_State = true;
}

void Enemy::on_trigger_enter(const Contact& contact) {
    if (!contact.other) return;
    SceneObject& other = *contact.other;
    if (is_character(other) && !isFinished) {
        isFinished = true;
        open_fail_panel();
        stop_and_hit();
        if (other.tag == "Boran") {
            if (auto* boran = other.get<Boran_Pin>()) {
                // A stored "Failed" silences only the scream; the sad animation below plays either
                // way, unlike in Boran_Pin::Fail_It.
                if (by::store::current().get_string("Puzzle_State") != "Failed")
                    if (auto* source = other.get<audio::AudioSource>())
                        source->play_one_shot(boran->Scream_Audio, 0.5f);
                pieces::play(boran->Boran_Anim.get(), "Boran_Sad");
            }
        } else if (auto* yelli = other.get<Yelli_Pin>()) {
            pieces::play(yelli->Yelli_Anim.get(), "Yelli_Sad");
        }
        // Comes after the catch has been played out, since the hit effect is placed at this
        // object's position.
        if (object().name == "Bomb") engine().destroy(&object());
    }
    // Does not depend on isFinished: an enemy that has already caught someone is still destroyed
    // by a Bomb, and the Bomb goes with it.
    if (other.name == "Bomb") {
        if (Pull_Controller* holder = Pull_Controller::find())
            pieces::spawn_effect(holder->Hit, object().position(), object());
        engine().destroy(&other);
        engine().destroy(&object());
    }
}

void Enemy::on_collision_continue(const Contact& contact) {
    // An enemy already marked for destruction ignores further contacts; otherwise several drops
    // touching it could each spawn smoke.
    if (!contact.other || marked_for_destruction()) return;
    if (contact.other->tag == "Metaball_liquid" || contact.other->tag == "Player") dissolve();
}

// The smoke needs the object's position and so is spawned before the object is given up for
// destruction.
void Enemy::dissolve() {
    if (Pull_Controller* holder = Pull_Controller::find())
        pieces::spawn_effect(holder->Reaction_Smoke, object().position(), object());
    set_enabled(false);
    // Ends the roar that on_enable started under the same name test.
    if (object().name == "Bear") SoundManager::StopSound(SoundManager::Sound::BearRoarSound);
    engine().destroy(&object());
}

void Enemy::describe_state(nlohmann::ordered_json& out) const {
    out["Walk_State"] = Walk_State;
    out["isFinished"] = isFinished;
}

void Enemy::describe(Describer<Enemy>& d) {
    d.field("myDropDown", &Enemy::myDropDown)
        .field("Walk_State", &Enemy::Walk_State)
        .field("Speed", &Enemy::Speed)
        .field("isFinished", &Enemy::isFinished);
}

// A direction added to the enum needs an entry here and a case in direction_of, without which it
// would give no movement.
void register_enemy_direction_names() {
    using D = Enemy::Enemy_Direction;
    EnumNames::add<D>({{"Left", D::Left}, {"Right", D::Right}, {"Up", D::Up}, {"Down", D::Down}});
}

} // namespace by::game

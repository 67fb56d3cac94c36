/*
 * Brings the real game scene to a chosen puzzle and collects the pieces tests act on.
 * `open_puzzle` fills the store, starts the scene, switches it to the puzzle through the handler
 * and then calls `pieces`, which finds objects by their scene paths. `touch` and `tagged` let a
 * test stage a contact directly, with no physics step.
 */
#include "puzzle_world.h"

#include "platform/store/store.h"

#include <stdexcept>

namespace by::test {

// The root's path comes from the stored counter: 3 looks under Pin_Level_3. Boran and Yelli stay
// null when their objects are not found, so callers must check them.
PuzzleArea pieces(World& w) {
    PuzzleArea a;
    a.handler = game::Orv_GameHandler::get();
    a.complete = &w.at("/PuzzleScene/PuzzleCompletedCanvas/PuzzleCompletedPanel");
    a.fail = &w.at("/PuzzleScene/PuzzleFailedCanvas/PuzzleFailedPanel");
    a.completed_content = &w.at("/PuzzleScene/PuzzleCompletedCanvas/PuzzleCompletedPanel/Completed_Panel");
    a.failed_content = &w.at("/PuzzleScene/PuzzleFailedCanvas/PuzzleFailedPanel/Failed_Panel");
    const std::string root = "/PuzzleScene/Pin_Level_Manager/Pin_Level_" +
                             std::to_string(by::store::current().get_int("Pin_Level"));
    if (SceneObject* b = w.engine().find_path(root + "/Boran")) a.boran = b->get<game::Boran_Pin>();
    if (SceneObject* y = w.engine().find_path(root + "/Yelli")) a.yelli = y->get<game::Yelli_Pin>();
    return a;
}

PuzzleArea open_puzzle(World& w, int pin_level) {
    auto& store = by::store::current();
    // Both values are stored before the scene starts, so they are in place whenever its objects
    // first read them.
    store.set_int("activatedTropy", 1);
    store.set_int("Pin_Level", pin_level);
    w.start("GameScene");
    w.frames(2);
    game::Orv_GameHandler* handler = game::Orv_GameHandler::get();
    if (!handler) throw std::runtime_error("no handler in the game scene");
    handler->Switch_Scene();
    w.frames(2);
    PuzzleArea a = pieces(w);
    if (!a.boran || !a.yelli) throw std::runtime_error("the puzzle shown has no Boran or no Yelli");
    return a;
}

void touch(Component& who, SceneObject& other) {
    Contact c;
    c.other = &other;
    who.on_collision_begin(c);
}

SceneObject& tagged(World& w, const std::string& tag) {
    SceneObject* o = w.engine().create_object(tag + "Thing");
    o->tag = tag;
    return *o;
}

} // namespace by::test

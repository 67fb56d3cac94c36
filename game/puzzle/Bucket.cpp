#include "game/puzzle/Bucket.h"

#include "game/puzzle/Pieces.h"

namespace by::game {

void Bucket::on_collision_begin(const Contact& contact) {
    if (!contact.other || contact.other->tag != "Player") return;
    SceneObject* parent = object().parent();
    // Taking a whole puzzle down would blank the screen with no outcome: then only the bucket goes.
    if (!parent || pieces::is_puzzle_root(parent))
        engine().destroy(&object());
    else
        engine().destroy(parent);
}

} // namespace by::game

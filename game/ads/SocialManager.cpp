#include "game/ads/SocialManager.h"

#include "game/ads/GameFreeze.h"

#include "platform/core/log.h"
#include "platform/sdk/ad_network.h"
#include "platform/sdk/social.h"

namespace by::game {

void SocialManager::on_create() {
    // One starter a run: the copy a reload of its scene brings goes away without reporting again.
    for (auto& root : engine().kept_alive_scene().roots())
        if (root.get() != &object())
            if (auto* other = root->get<SocialManager>(); other && other != this) {
                engine().destroy(&object());
                return;
            }
    starter_ = true;
    sdk::ad_network::set_data_processing_options({});
    if (sdk::social::is_initialized()) {
        sdk::social::activate_app();
        return;
    }
    Handle<SocialManager> self(this);
    sdk::social::init(
        [self] {
            if (self) self->InitCallback();
        },
        [self](bool shown) {
            if (self) self->OnHideGame(shown);
        });
}

void SocialManager::on_start() {
    // Kept at start rather than at creation, as the ads manager is: the scene is still being created.
    if (!object().marked_for_destruction()) engine().keep_alive(&object());
}

void SocialManager::on_destroy() {
    // A hide that never got its show must not hold the game frozen after this starter is gone.
    if (starter_ && has_engine() && GameFreeze::held(GameFreeze::Holder::SocialHidden))
        GameFreeze::release(GameFreeze::Holder::SocialHidden);
}

void SocialManager::InitCallback() {
    if (sdk::social::is_initialized())
        sdk::social::activate_app();
    else
        log::debug("Failed to Initialize the social SDK");
}

void SocialManager::OnHideGame(bool isGameShown) {
    if (isGameShown)
        GameFreeze::release(GameFreeze::Holder::SocialHidden);
    else
        GameFreeze::hold(GameFreeze::Holder::SocialHidden);
}

} // namespace by::game

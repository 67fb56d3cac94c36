#pragma once
// The one tap sound every button of the game makes, whatever its bindings do.
namespace by::game {

// Gives every button click the shared "Sounds/click"; the clip loads at the first click.
void install_button_click();

} // namespace by::game

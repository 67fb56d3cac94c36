#pragma once
// Fonts: DejaVu Sans (regular and bold) from the system's font folder, each opened once and set to the
// size asked for.
#include <filesystem>

typedef struct _TTF_Font TTF_Font;

namespace by::render::fonts {

// Where the DejaVu files are looked for: $BORANYELLI_FONT_DIR, else /usr/share/fonts/truetype/dejavu.
void set_dir(std::filesystem::path dir);
const std::filesystem::path& dir();
// The font at `pixels` high, until the next call; null (after one error line naming the file) when it
// cannot be opened.
TTF_Font* get(bool bold, int pixels);

} // namespace by::render::fonts

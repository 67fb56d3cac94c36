#include "platform/render/fonts.h"

#include "platform/core/log.h"

#include <SDL_ttf.h>
#include <cstdlib>
#include <map>
#include <set>

namespace by::render::fonts {
namespace {
std::filesystem::path font_dir;

// One face a weight, set to each size as asked: a face opened a size would keep its own copy of the
// font's tables for the run, and a panel scaled in draws its text at a new size every frame.
struct Face {
    TTF_Font* font = nullptr;
    int pixels = 0;
};

struct Cache {
    std::map<bool, Face> open;
    std::set<std::string> reported;
    // Fonts stay open for the run and close at exit, while the library that opened them is still up.
    ~Cache() {
        if (!TTF_WasInit()) return;
        close_all();
        TTF_Quit();
    }
    void close_all() {
        for (auto& [bold, face] : open)
            if (face.font) TTF_CloseFont(face.font);
        open.clear();
    }
};
Cache& cache() {
    static Cache c;
    return c;
}
} // namespace

void set_dir(std::filesystem::path d) {
    font_dir = std::move(d);
    cache().close_all();
}

const std::filesystem::path& dir() {
    if (font_dir.empty()) {
        const char* env = std::getenv("BORANYELLI_FONT_DIR");
        font_dir = env && *env ? std::filesystem::path(env)
                               : std::filesystem::path("/usr/share/fonts/truetype/dejavu");
    }
    return font_dir;
}

TTF_Font* get(bool bold, int pixels) {
    if (pixels < 1) pixels = 1;
    auto& c = cache();
    if (auto it = c.open.find(bold); it != c.open.end()) {
        Face& face = it->second;
        if (!face.font || face.pixels == pixels) return face.font;
        if (TTF_SetFontSize(face.font, pixels) != 0) {
            if (c.reported.insert("size").second)
                log::error(std::string("text cannot be sized: ") + TTF_GetError());
            return nullptr;
        }
        face.pixels = pixels;
        return face.font;
    }
    if (!TTF_WasInit() && TTF_Init() != 0) {
        if (c.reported.insert("init").second)
            log::error(std::string("text cannot be drawn: ") + TTF_GetError());
        return c.open[bold].font = nullptr;
    }
    const std::filesystem::path file = dir() / (bold ? "DejaVuSans-Bold.ttf" : "DejaVuSans.ttf");
    TTF_Font* f = TTF_OpenFont(file.string().c_str(), pixels);
    if (!f && c.reported.insert(file.string()).second)
        log::error("font " + file.string() +
                   " cannot be opened (install fonts-dejavu-core): " + TTF_GetError());
    c.open[bold] = {f, pixels};
    return f;
}

} // namespace by::render::fonts

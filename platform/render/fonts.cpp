#include "platform/render/fonts.h"

#include "platform/core/log.h"

#include <SDL_ttf.h>
#include <cstdlib>
#include <map>
#include <set>

namespace by::render::fonts {
namespace {
std::filesystem::path font_dir;

struct Cache {
    std::map<std::pair<bool, int>, TTF_Font*> open;
    std::set<std::string> reported;
    // Fonts stay open for the run and close at exit, while the library that opened them is still up.
    ~Cache() {
        if (!TTF_WasInit()) return;
        close_all();
        TTF_Quit();
    }
    void close_all() {
        for (auto& [key, f] : open)
            if (f) TTF_CloseFont(f);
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
    const auto key = std::make_pair(bold, pixels);
    if (auto it = c.open.find(key); it != c.open.end()) return it->second;
    if (!TTF_WasInit() && TTF_Init() != 0) {
        if (c.reported.insert("init").second)
            log::error(std::string("text cannot be drawn: ") + TTF_GetError());
        return c.open[key] = nullptr;
    }
    const std::filesystem::path file = dir() / (bold ? "DejaVuSans-Bold.ttf" : "DejaVuSans.ttf");
    TTF_Font* f = TTF_OpenFont(file.string().c_str(), pixels);
    if (!f && c.reported.insert(file.string()).second)
        log::error("font " + file.string() +
                   " cannot be opened (install fonts-dejavu-core): " + TTF_GetError());
    return c.open[key] = f;
}

} // namespace by::render::fonts

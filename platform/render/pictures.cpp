#include "platform/render/pictures.h"

#include "platform/core/log.h"
#include "platform/core/resources.h"

#include <SDL.h>
#include <SDL_image.h>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>

namespace by::render::pictures {
namespace fs = std::filesystem;
namespace {

struct Cache {
    std::map<std::string, std::unique_ptr<Picture>> by_path;
    unsigned generation = 1;
    ~Cache() { drop(); }
    void drop() {
        for (auto& [path, p] : by_path) {
            if (p->base) SDL_FreeSurface(p->base);
            for (auto& [e, s] : p->rasters)
                SDL_FreeSurface(s);
        }
        by_path.clear();
    }
};

Cache& cache() {
    static Cache c;
    return c;
}

SDL_Surface* to_argb(SDL_Surface* s) {
    if (!s) return nullptr;
    if (s->format->format == SDL_PIXELFORMAT_ARGB8888) return s;
    SDL_Surface* out = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(s);
    return out;
}

SDL_Surface* checker() {
    constexpr int size = 64, cell = 16;
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, size, size, 32, SDL_PIXELFORMAT_ARGB8888);
    auto* px = static_cast<Uint32*>(s->pixels);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            px[y * (s->pitch / 4) + x] = ((x / cell + y / cell) % 2) ? 0xFF000000u : 0xFFFF00FFu;
    return s;
}

std::string shown(const fs::path& file) {
    std::error_code ec;
    fs::path rel = fs::relative(file, resources::root(), ec);
    if (!ec && !rel.empty() && *rel.begin() != "..") return "content/" + rel.generic_string();
    return file.string();
}

std::optional<fs::path> locate(const std::string& path) {
    const std::string ext = fs::path(path).extension().string();
    if (ext == ".png" || ext == ".svg") {
        if (path.find("..") != std::string::npos || path.front() == '/') return std::nullopt;
        std::error_code ec;
        fs::path f = resources::root() / path;
        if (fs::is_regular_file(f, ec)) return f;
        return std::nullopt;
    }
    return resources::resolve(path, {".png", ".svg"});
}

// What makes a file unfit for the PNG reader, or nothing. The reader trusts each chunk's length and the
// picture library ignores short reads, so a chunk claiming more bytes than the file holds has it skip
// gigabytes that are not there (tens of seconds for a 100-byte file); such files are refused first.
std::string png_problem(const std::string& bytes) {
    if (bytes.size() < 8 || bytes.compare(0, 8, "\x89PNG\r\n\x1a\n", 8) != 0) return "it is not a PNG file";
    std::size_t pos = 8;
    while (bytes.size() - pos >= 12) {
        const auto* p = reinterpret_cast<const unsigned char*>(bytes.data() + pos);
        const std::uint32_t length = std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 |
                                     std::uint32_t{p[2]} << 8 | std::uint32_t{p[3]};
        if (length > bytes.size() - pos - 12)
            return "its chunk at byte " + std::to_string(pos) + " runs past the end of the file";
        if (std::memcmp(p + 4, "IEND", 4) == 0) return {};
        pos += 12 + length;
    }
    return "it ends before its last chunk";
}

// An SVG's header can ask for a picture of any size, and the rasteriser fills whatever it is given (a
// 300-byte file once asked for 1.4 GB and kept it busy for minutes). SDL's own allocations are capped
// far above any picture the game draws, so such a file fails to load instead. The cap wraps SDL's
// allocator without replacing it, so memory taken before it was installed is freed the same way.
constexpr std::size_t largest_block = std::size_t{256} << 20;
SDL_malloc_func sdl_malloc;
SDL_calloc_func sdl_calloc;
SDL_realloc_func sdl_realloc;

void cap_sdl_allocations() {
    static const bool installed = [] {
        SDL_free_func sdl_free;
        SDL_GetMemoryFunctions(&sdl_malloc, &sdl_calloc, &sdl_realloc, &sdl_free);
        SDL_SetMemoryFunctions(
            [](std::size_t n) { return n > largest_block ? nullptr : sdl_malloc(n); },
            [](std::size_t k, std::size_t n) {
                return n != 0 && k > largest_block / n ? nullptr : sdl_calloc(k, n);
            },
            [](void* m, std::size_t n) { return n > largest_block ? nullptr : sdl_realloc(m, n); }, sdl_free);
        return true;
    }();
    (void)installed;
}

void load(Picture& p) {
    cap_sdl_allocations();
    auto fail = [&](const std::string& why) {
        log::error("picture \"" + p.path + "\": " + why);
        p.placeholder = true;
        p.svg = false;
        p.base = checker();
        p.width = p.height = static_cast<int>(pixels_per_unit);
    };
    if (p.path.empty()) return fail("empty resource path");
    auto file = locate(p.path);
    if (!file) return fail("no .png or .svg file for it under " + resources::root().string());
    p.file = *file;
    const std::string ext = file->extension().string();
    if (ext == ".svg") {
        std::ifstream in(*file, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        p.svg_text = ss.str();
        SDL_RWops* rw = SDL_RWFromConstMem(p.svg_text.data(), static_cast<int>(p.svg_text.size()));
        SDL_Surface* s = rw ? IMG_LoadSVG_RW(rw) : nullptr;
        if (rw) SDL_RWclose(rw);
        if (!s || s->w <= 0 || s->h <= 0) {
            if (s) SDL_FreeSurface(s);
            return fail("cannot read " + shown(*file) + ": " + (s ? "empty picture" : SDL_GetError()));
        }
        p.svg = true;
        p.base = to_argb(s);
    } else if (ext == ".png") {
        std::ifstream in(*file, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        const std::string bytes = ss.str();
        if (const std::string problem = png_problem(bytes); !problem.empty())
            return fail("cannot read " + shown(*file) + ": " + problem);
        // The PNG reader alone: the general loader would hand a file that is not a PNG to whichever of
        // the library's other readers claims it.
        SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
        SDL_Surface* s = rw ? IMG_LoadPNG_RW(rw) : nullptr;
        if (rw) SDL_RWclose(rw);
        if (!s) return fail("cannot read " + shown(*file) + ": " + SDL_GetError());
        p.base = to_argb(s);
    } else {
        return fail("unsupported file " + shown(*file) + " (pictures are .png or .svg)");
    }
    if (!p.base) return fail("cannot convert " + shown(*file) + ": " + SDL_GetError());
    p.width = p.base->w;
    p.height = p.base->h;
}

} // namespace

const Picture& get(const std::string& path) {
    auto& c = cache();
    auto it = c.by_path.find(path);
    if (it != c.by_path.end()) return *it->second;
    auto p = std::make_unique<Picture>();
    p->path = path;
    load(*p);
    return *c.by_path.emplace(path, std::move(p)).first->second;
}

SDL_Surface* surface_for(const Picture& picture, float w, float h) {
    if (!picture.svg || picture.width <= 0 || picture.height <= 0) return picture.base;
    const float ratio = std::max(std::fabs(w) / static_cast<float>(picture.width),
                                 std::fabs(h) / static_cast<float>(picture.height));
    if (!(ratio > 0)) return picture.base;
    int e = static_cast<int>(std::ceil(std::log2(ratio) - 0.05f));
    e = std::clamp(e, -4, 3);
    while (e > 0 && std::max(picture.width, picture.height) << e > 4096)
        --e;
    if (e == 0) return picture.base;
    auto& p = const_cast<Picture&>(picture);
    if (auto it = p.rasters.find(e); it != p.rasters.end()) return it->second ? it->second : picture.base;
    const float f = std::ldexp(1.0f, e);
    const int rw = std::max(1, static_cast<int>(std::lround(picture.width * f)));
    const int rh = std::max(1, static_cast<int>(std::lround(picture.height * f)));
    SDL_RWops* rw_ops = SDL_RWFromConstMem(p.svg_text.data(), static_cast<int>(p.svg_text.size()));
    SDL_Surface* s = rw_ops ? to_argb(IMG_LoadSizedSVG_RW(rw_ops, rw, rh)) : nullptr;
    if (rw_ops) SDL_RWclose(rw_ops);
    p.rasters[e] = s; // a failed raster is remembered as null and the base drawn instead
    return s ? s : picture.base;
}

void clear() {
    cache().drop();
    ++cache().generation;
}

unsigned generation() {
    return cache().generation;
}

} // namespace by::render::pictures

#include "platform/render/pictures.h"

#include "platform/render/raster_jobs.h"

#include "platform/core/log.h"
#include "platform/core/resources.h"

#include <SDL.h>
#include <SDL_image.h>
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <tuple>
#include <utility>

namespace by::render::pictures {
namespace fs = std::filesystem;
namespace {

using raster_jobs::Made;

struct Job {
    raster_jobs::JobPtr made;
    long long asked = 0; // the frame count when it was asked for
};

struct Cache {
    std::map<std::string, std::unique_ptr<Picture>> by_path;
    SDL_Surface* checker = nullptr;
    unsigned generation = 1;
    // Rasters asked for ahead and not yet drawn. A job reads its picture's SVG text, so pictures are
    // only forgotten once their jobs are done.
    std::map<std::pair<const Picture*, int>, Job> ahead;
    long long frames = 0;
    // The threads are started first so that they are stopped after the cache lets go of its jobs.
    Cache() { raster_jobs::running(); }
    ~Cache() { drop(); }
    void drop() {
        for (auto& [key, job] : ahead)
            if (!raster_jobs::cancel(job.made)) SDL_FreeSurface(raster_jobs::take(job.made).surface);
        ahead.clear();
        for (auto& [path, p] : by_path)
            for (auto& [e, s] : p->rasters)
                SDL_FreeSurface(s);
        by_path.clear();
        SDL_FreeSurface(checker);
        checker = nullptr;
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

// The rasteriser's RGBA bytes turned into the cache's ARGB words where they lie: a converted copy
// would hold a second whole picture for a moment, and several pictures are made at once.
SDL_Surface* rgba_to_argb_in_place(SDL_Surface* s) {
    if (!s || s->format->format != SDL_PIXELFORMAT_ABGR8888 || (s->flags & SDL_PREALLOC)) return to_argb(s);
    SDL_Surface* out =
        SDL_CreateRGBSurfaceWithFormatFrom(s->pixels, s->w, s->h, 32, s->pitch, SDL_PIXELFORMAT_ARGB8888);
    if (!out) return to_argb(s);
    for (int y = 0; y < s->h; ++y) {
        auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + y * s->pitch);
        for (int x = 0; x < s->w; ++x) {
            const Uint32 p = row[x]; // 0xAABBGGRR
            row[x] = (p & 0xFF00FF00u) | (p & 0xFFu) << 16 | (p >> 16 & 0xFFu);
        }
    }
    // The new header takes the pixels over, to be freed as they were allocated.
    out->flags = (out->flags & ~SDL_PREALLOC) | (s->flags & SDL_SIMD_ALIGNED);
    s->flags |= SDL_PREALLOC;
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

// The size an SVG's header states in plain pixels (`width="920" height="1600"`, or with "px"), rounded
// up as the rasteriser rounds it; nothing when it states it any other way, in units or not at all.
std::optional<std::pair<int, int>> svg_header_size(const std::string& text) {
    std::size_t at = text.find("<svg");
    while (at != std::string::npos && at + 4 < text.size() &&
           !std::isspace(static_cast<unsigned char>(text[at + 4])))
        at = text.find("<svg", at + 4);
    if (at == std::string::npos) return std::nullopt;
    const std::size_t close = text.find('>', at);
    if (close == std::string::npos) return std::nullopt;
    const std::string tag = text.substr(at, close - at);
    auto attribute = [&](const std::string& name) -> std::optional<double> {
        for (std::size_t i = tag.find(name); i != std::string::npos; i = tag.find(name, i + 1)) {
            if (!std::isspace(static_cast<unsigned char>(tag[i - 1]))) continue;
            std::size_t j = i + name.size();
            while (j < tag.size() && std::isspace(static_cast<unsigned char>(tag[j])))
                ++j;
            if (j >= tag.size() || tag[j] != '=') continue;
            ++j;
            while (j < tag.size() && std::isspace(static_cast<unsigned char>(tag[j])))
                ++j;
            if (j >= tag.size() || (tag[j] != '"' && tag[j] != '\'')) return std::nullopt;
            const std::size_t end = tag.find(tag[j], j + 1);
            if (end == std::string::npos) return std::nullopt;
            std::string value = tag.substr(j + 1, end - j - 1);
            if (value.size() > 2 && value.compare(value.size() - 2, 2, "px") == 0)
                value.resize(value.size() - 2);
            if (value.empty() || value.size() > 12 ||
                value.find_first_not_of("0123456789.") != std::string::npos)
                return std::nullopt;
            char* stop = nullptr;
            const double v = std::strtod(value.c_str(), &stop);
            if (*stop != '\0' || !(v > 0)) return std::nullopt;
            return v;
        }
        return std::nullopt;
    };
    const auto w = attribute("width"), h = attribute("height");
    if (!w || !h) return std::nullopt;
    const double cw = std::ceil(*w), ch = std::ceil(*h);
    // Beyond the allocation cap the picture is read now, so it fails at once with the reader's reason.
    if (cw * ch * 4 > static_cast<double>(largest_block)) return std::nullopt;
    return std::pair{static_cast<int>(cw), static_cast<int>(ch)};
}

// The size a PNG's header states, when its first chunk is a header of a size the reader can fill;
// nothing otherwise, and the picture is read at once for the reader's own reason. Its pixels are read
// when first drawn, so a picture only ever measured holds none.
std::optional<std::pair<int, int>> png_header_size(const std::string& bytes) {
    if (bytes.size() < 33 || bytes.compare(8, 8, std::string("\0\0\0\x0dIHDR", 8)) != 0) return std::nullopt;
    auto word = [&](std::size_t at) {
        const auto* b = reinterpret_cast<const unsigned char*>(bytes.data() + at);
        return std::uint32_t{b[0]} << 24 | std::uint32_t{b[1]} << 16 | std::uint32_t{b[2]} << 8 | b[3];
    };
    const std::uint32_t w = word(16), h = word(20);
    if (w == 0 || h == 0 || static_cast<double>(w) * h * 4 > static_cast<double>(largest_block))
        return std::nullopt;
    return std::pair{static_cast<int>(w), static_cast<int>(h)};
}

SDL_Surface* rasterise_svg(const Picture& p, int w, int h) {
    SDL_RWops* rw = SDL_RWFromConstMem(p.svg_text.data(), static_cast<int>(p.svg_text.size()));
    if (!rw) return nullptr;
    SDL_Surface* s = w > 0 ? IMG_LoadSizedSVG_RW(rw, w, h) : IMG_LoadSVG_RW(rw);
    SDL_RWclose(rw);
    if (s && (s->w <= 0 || s->h <= 0)) {
        SDL_FreeSurface(s);
        SDL_SetError("empty picture");
        return nullptr;
    }
    return rgba_to_argb_in_place(s);
}

std::string read_file(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// The PNG's pixels, or null with `why` said.
SDL_Surface* read_png(const fs::path& file, std::string& why) {
    const std::string bytes = read_file(file);
    if (why = png_problem(bytes); !why.empty()) return nullptr;
    // The PNG reader alone: the general loader would hand a file that is not a PNG to whichever of
    // the library's other readers claims it.
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    SDL_Surface* s = rw ? IMG_LoadPNG_RW(rw) : nullptr;
    if (rw) SDL_RWclose(rw);
    if (!s) {
        why = SDL_GetError();
        return nullptr;
    }
    s = to_argb(s);
    if (!s) why = std::string("cannot convert it: ") + SDL_GetError();
    return s;
}

void load(Picture& p) {
    cap_sdl_allocations();
    auto fail = [&](const std::string& why) {
        log::error("picture \"" + p.path + "\": " + why);
        p.placeholder = true;
        p.svg = false;
        p.rasters[0] = checker();
        p.width = p.height = static_cast<int>(pixels_per_unit);
    };
    if (p.path.empty()) return fail("empty resource path");
    auto file = locate(p.path);
    if (!file) return fail("no .png or .svg file for it under " + resources::root().string());
    p.file = *file;
    const std::string ext = file->extension().string();
    SDL_Surface* base = nullptr;
    if (ext == ".svg") {
        p.svg_text = read_file(*file);
        p.svg = true;
        if (const auto size = svg_header_size(p.svg_text)) {
            std::tie(p.width, p.height) = *size;
            return;
        }
        base = rasterise_svg(p, 0, 0);
        if (!base) {
            p.svg_text.clear();
            return fail("cannot read " + shown(*file) + ": " + SDL_GetError());
        }
    } else if (ext == ".png") {
        const std::string bytes = read_file(*file);
        if (const std::string why = png_problem(bytes); !why.empty())
            return fail("cannot read " + shown(*file) + ": " + why);
        if (const auto size = png_header_size(bytes)) {
            std::tie(p.width, p.height) = *size;
            return;
        }
        std::string why;
        base = read_png(*file, why);
        if (!base) return fail("cannot read " + shown(*file) + ": " + why);
    } else {
        return fail("unsupported file " + shown(*file) + " (pictures are .png or .svg)");
    }
    p.rasters[0] = base;
    p.width = base->w;
    p.height = base->h;
}

// Stands in for pixels that could not be made after the picture was measured.
SDL_Surface* shared_checker() {
    auto& c = cache();
    if (!c.checker) c.checker = checker();
    return c.checker;
}

// The scale of a raster step: half an octave each.
float scale_of(int step) {
    return step % 2 == 0 ? std::ldexp(1.0f, step / 2) : std::ldexp(std::sqrt(2.0f), (step - 1) / 2);
}

// The pixel size of a raster step; {0, 0} (the header's own) for step 0.
std::pair<int, int> raster_size(const Picture& p, int step) {
    if (step == 0) return {0, 0};
    const float f = scale_of(step);
    return {std::max(1, static_cast<int>(std::lround(p.width * f))),
            std::max(1, static_cast<int>(std::lround(p.height * f)))};
}

// The error line of pixels that could not be made; one per raster, as each failure is remembered.
void report(const Picture& p, const std::string& why) {
    log::error("picture \"" + p.path + "\": cannot read " + shown(p.file) + ": " + why);
}

// Takes the raster made ahead for `step`, waiting for it when it is still being made. A failed one is
// remembered as null; only the own size reports it, as the other steps fall back to it.
void collect(Picture& p, int step) {
    auto& ahead = cache().ahead;
    auto it = ahead.find({&p, step});
    if (it == ahead.end()) return;
    Made made = raster_jobs::take(it->second.made);
    ahead.erase(it);
    p.rasters[step] = made.surface;
    if (!made.surface && step == 0) report(p, made.why);
}

// The pixels at the picture's own size, made (again) when missing.
SDL_Surface* own_size(Picture& p) {
    collect(p, 0);
    if (auto it = p.rasters.find(0); it != p.rasters.end()) return it->second ? it->second : shared_checker();
    std::string why;
    SDL_Surface* s = p.svg ? rasterise_svg(p, 0, 0) : read_png(p.file, why);
    if (p.svg && !s) why = SDL_GetError();
    if (!s) report(p, why);
    p.rasters[0] = s;
    return s ? s : shared_checker();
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

int scale_step(const Picture& picture, float w, float h, bool half_octaves) {
    if (!picture.svg || picture.width <= 0 || picture.height <= 0) return 0;
    const float ratio = std::max(std::fabs(w) / static_cast<float>(picture.width),
                                 std::fabs(h) / static_cast<float>(picture.height));
    if (!(ratio > 0)) return 0;
    const int per_octave = half_octaves ? 2 : 1;
    int s = static_cast<int>(std::ceil(per_octave * (std::log2(ratio) - 0.05f)));
    s = std::clamp(s, -4 * per_octave, 3 * per_octave);
    while (s > 0 && std::max(picture.width, picture.height) * scale_of(s * (2 / per_octave)) > 4096)
        --s;
    return s * (2 / per_octave);
}

SDL_Surface* raster(const Picture& picture, int step) {
    auto& p = const_cast<Picture&>(picture);
    if (step == 0 || !p.svg) return own_size(p);
    collect(p, step);
    if (auto it = p.rasters.find(step); it != p.rasters.end()) return it->second ? it->second : own_size(p);
    const auto [rw, rh] = raster_size(p, step);
    SDL_Surface* s = rasterise_svg(p, rw, rh);
    p.rasters[step] = s; // a failed raster is remembered as null and the own size drawn instead
    return s ? s : own_size(p);
}

SDL_Surface* surface_for(const Picture& picture, float w, float h) {
    return raster(picture, scale_step(picture, w, h));
}

void prefetch(const Picture& picture, int step) {
    // A PNG has its own size only.
    if (picture.placeholder || (!picture.svg && step != 0)) return;
    auto& ahead = cache().ahead;
    const auto key = std::pair{&picture, step};
    if (picture.rasters.count(step) || ahead.count(key)) return;
    // Each job has a rasteriser of its own (the library makes one per call) and reads only the text or
    // the file name, which stay put until the job is taken.
    const std::pair<int, int> size = raster_size(picture, step);
    Job job{raster_jobs::start([&picture, size] {
                Made made;
                if (!picture.svg) {
                    made.surface = read_png(picture.file, made.why);
                    return made;
                }
                made.surface = rasterise_svg(picture, size.first, size.second);
                if (!made.surface) made.why = SDL_GetError();
                return made;
            }),
            cache().frames};
    ahead.emplace(key, std::move(job));
}

bool prefetching(const Picture& picture, int step) {
    return cache().ahead.count({&picture, step}) != 0;
}

bool ready(const Picture& picture, int step) {
    if (picture.rasters.count(step)) return true;
    const auto& ahead = cache().ahead;
    const auto it = ahead.find({&picture, step});
    return it != ahead.end() && raster_jobs::done(it->second.made);
}

std::vector<std::pair<const Picture*, int>> made_ahead() {
    std::vector<std::pair<const Picture*, int>> out;
    for (const auto& [key, job] : cache().ahead)
        if (raster_jobs::done(job.made)) out.push_back(key);
    return out;
}

void next_frame(long long keep_frames) {
    auto& c = cache();
    ++c.frames;
    // One still being made is left to finish: waiting for it here would be the pause prefetch avoids.
    for (auto it = c.ahead.begin(); it != c.ahead.end();) {
        Job& job = it->second;
        if (c.frames - job.asked <= keep_frames) {
            ++it;
        } else if (raster_jobs::cancel(job.made)) {
            it = c.ahead.erase(it);
        } else if (raster_jobs::done(job.made)) {
            SDL_FreeSurface(raster_jobs::take(job.made).surface);
            it = c.ahead.erase(it);
        } else {
            ++it;
        }
    }
}

void release(const Picture& picture, int step) {
    if (picture.placeholder) return;
    auto& p = const_cast<Picture&>(picture);
    auto it = p.rasters.find(step);
    if (it == p.rasters.end() || !it->second) return;
    SDL_FreeSurface(it->second);
    p.rasters.erase(it);
}

std::size_t pixel_bytes() {
    std::size_t n = 0;
    for (const auto& [path, p] : cache().by_path)
        for (const auto& [e, s] : p->rasters)
            if (s) n += static_cast<std::size_t>(s->h) * static_cast<std::size_t>(s->pitch);
    return n;
}

void clear() {
    cache().drop();
    ++cache().generation;
}

unsigned generation() {
    return cache().generation;
}

} // namespace by::render::pictures

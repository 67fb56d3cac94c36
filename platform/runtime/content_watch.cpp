/*
 * Finds changed JSON files by comparing time and size stamps between scans, and lets the scene
 * reload only once the changes read. Each scan in poll adds changed files to a pending set, and a
 * later scan that finds nothing new checks the whole set. If every file reads, their cached
 * contents are dropped and poll returns true; otherwise the message goes to the log and to a band
 * on screen, and the set waits for another change.
 */
#include "platform/runtime/content_watch.h"

#include "platform/anim/controller_file.h"
#include "platform/core/log.h"
#include "platform/core/scene_file.h"
#include "platform/render/painter.h"
#include "platform/render/render.h"

#include <fstream>
#include <sstream>

namespace by::runtime {
namespace fs = std::filesystem;

namespace {

std::string read_all(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// The message as a red band across the top of the screen, over everything but the advert.
void draw_problem(render::Painter& p, const std::string& message) {
    const float w = static_cast<float>(p.size().w), h = static_cast<float>(p.size().h);
    const float band = h * 0.16f;
    p.fill(render::Affine{}, {0, 0, w, band}, Color{0.6f, 0.05f, 0.05f, 0.92f});
    render::TextStyle style;
    style.size = h * 0.016f;
    style.wrap = true;
    style.h_align = render::HAlign::left;
    style.v_align = render::VAlign::top;
    const float m = w * 0.03f;
    // Text is laid out with y up: drawn through a flip, as the advert's is.
    p.draw_text("Not reloaded: " + message, style, render::Affine{1, 0, 0, -1, 0, h},
                render::Rect{m, h - band + m * 0.5f, w - m, h - m * 0.5f}, Color{1, 1, 1, 1});
}

} // namespace

// The first scan is the baseline, so files already there do not count as changes. It reads root_,
// which must therefore stay declared before seen_.
ContentWatch::ContentWatch(fs::path root) : root_(std::move(root)), seen_(scan()) {
    layer_ = render::add_screen_layer(900, [this](render::Painter& p) {
        if (!problem_.empty()) draw_problem(p, problem_);
    });
}

ContentWatch::~ContentWatch() {
    render::remove_screen_layer(layer_);
}

std::map<fs::path, ContentWatch::Stamp> ContentWatch::scan() const {
    std::map<fs::path, Stamp> out;
    std::error_code ec;
    for (fs::recursive_directory_iterator it(root_, ec), end; !ec && it != end; it.increment(ec)) {
        if (it->is_directory(ec) && it->path().filename() == "media") {
            it.disable_recursion_pending(); // the generators' sources: the build's business
            continue;
        }
        if (!it->is_regular_file(ec) || it->path().extension() != ".json") continue;
        // The error_code overloads keep a file deleted during the walk from throwing.
        Stamp s{it->last_write_time(ec), it->file_size(ec)};
        if (!ec) out[it->path()] = s;
    }
    return out;
}

// Reads the file as the game will; the message when it does not read.
std::string ContentWatch::check(const fs::path& file) const {
    try {
        std::string text = read_all(file);
        // Parsed first for every file, so broken JSON is caught even in a file none of the readers
        // below takes.
        const auto j = content::parse_json(text, file);
        const fs::path rel = fs::relative(file, root_);
        // The first folder under the root decides: scenes/a.json is read as a scene, while
        // scenes/build.json falls through to the tests on its keys.
        const bool scene = rel.begin()->string() == "scenes" && rel.filename() != "build.json";
        if (scene)
            content::read_scene_text(std::move(text), file);
        else if (j.is_object() && j.contains("template"))
            content::read_template_text(std::move(text), file);
        else if (j.is_object() && j.contains("states"))
            anim::read_text(text, file);
    } catch (const ContentFileError& e) {
        // This message is used as it is; other exceptions get the file's path put in front.
        return e.what();
    } catch (const std::exception& e) {
        return file.string() + ": " + e.what();
    }
    return {};
}

bool ContentWatch::poll(double real_seconds) {
    since_ += real_seconds;
    if (since_ < 0.25) return false;
    // Reset to zero rather than reduced, so a long pause leads to one look and not a run of them.
    since_ = 0;
    auto now = scan();
    bool changed = false;
    for (const auto& [file, stamp] : now) {
        // A file not seen before counts as changed too. One that has gone does not, so a deletion
        // alone asks for no reload.
        auto it = seen_.find(file);
        if (it != seen_.end() && it->second == stamp) continue;
        pending_.insert(file);
        changed = true;
    }
    seen_ = std::move(now);
    // A pending file that has since been deleted can no longer be read, so it is dropped.
    std::erase_if(pending_, [&](const fs::path& f) { return !seen_.count(f); });
    // A file is read once it has stood still for a look: an editor may still be writing it.
    if (changed) {
        // A file saved just before a look is noted there and read at the next, about a quarter of
        // a second later, if its stamp holds.
        checked_ = false;
        return false;
    }
    if (pending_.empty() || checked_) return false;
    // Keeps a file that does not read from being read and logged again at every look. It stays
    // pending, so the next change has the whole set checked again.
    checked_ = true;
    for (const fs::path& file : pending_) {
        if (std::string message = check(file); !message.empty()) {
            log::error("content not reloaded: " + message);
            problem_ = message;
            return false;
        }
    }
    // Reached only when every pending file has read, so one bad file leaves the cached contents of
    // all of them in place. Both caches are told of each file, whatever its kind.
    for (const fs::path& file : pending_) {
        content::forget_cached(file);
        anim::forget_cached(file);
    }
    log::debug("content reloaded: " + std::to_string(pending_.size()) +
               (pending_.size() == 1 ? " file changed" : " files changed"));
    pending_.clear();
    problem_.clear();
    return true;
}

} // namespace by::runtime

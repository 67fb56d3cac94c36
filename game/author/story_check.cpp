/*
 * Checks the chapter stories from the outside in: the JSON itself, the chapter list, each
 * chapter's own fields, then its stages and their two answers. One Stories object carries the text
 * and the problems through all levels, and its need method guards each access, so that a value is
 * read after its kind has been proved. A wrong value is noted and the check moves on; broken JSON
 * or a missing chapter list ends it.
 */
#include "game/author/story_check.h"

#include "platform/core/resources.h"
#include "platform/core/scene_file.h"

#include <set>

namespace by::author {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

// The game plays video chapters 1 to 11 ("Level"), each of three stages.
constexpr std::size_t chapter_count = 11;
constexpr std::size_t stage_count = 3;
// The message for an unknown mood spells these names out again, and the one for backdrops does
// likewise, so list and message must change together.
const std::set<std::string> moods = {"adventure", "bright", "gentle", "mystery", "playful", "tense"};
const std::set<std::string> backdrops = {"day", "dusk", "party"};

// Keeps a reference to the text, so the caller's string must outlive it.
struct Stories {
    fs::path file;
    const std::string& text;
    std::vector<std::string> problems;

    void refuse(const std::string& at, const std::string& message) {
        problems.push_back(content::describe_error(file, text, at, message));
    }
    // Whether `o` has `key` of the kind `is` accepts; refuses it otherwise.
    template <class Is>
    bool need(const Json& o, const std::string& at, const char* key, Is is, const char* kind) {
        // The order matters: indexing a value that is no object, or a key that is absent, must not
        // happen, so both are ruled out before the predicate runs.
        if (o.is_object() && o.contains(key) && is(o[key])) return true;
        // Points at the value when it is there but of the wrong kind, such as /chapters/0/title,
        // and at the parent /chapters/0 when the key is absent.
        refuse(o.is_object() && o.contains(key) ? at + "/" + key : at,
               std::string("\"") + key + "\" is missing or not " + kind);
        return false;
    }
    void art(const Json& o, const std::string& at, const char* key) {
        if (!need(
                o, at, key, [](const Json& v) { return v.is_string(); }, "a text"))
            return;
        const std::string name = o[key].get<std::string>();
        // Tries both extensions in the first folder, then in the second; one match is enough. With
        // the error_code a failed file query counts as no match instead of throwing.
        for (const fs::path& dir :
             {resources::root() / "pictures" / "characters", resources::root() / "media" / "art"})
            for (const char* ext : {".svg", ".png"})
                if (std::error_code ec; fs::is_regular_file(dir / (name + ext), ec)) return;
        refuse(at + "/" + key, "no art \"" + name + "\" in pictures/characters or media/art (.svg or .png)");
    }
};

bool is_text(const Json& v) {
    return v.is_string() && !v.get<std::string>().empty();
}

void check_stage(Stories& s, const Json& st, const std::string& at) {
    // A missing intro is reported by need alone. The size is tested before the two entries are
    // read, so a short list is never read past its end.
    if (s.need(
            st, at, "intro", [](const Json& v) { return v.is_array(); }, "a list") &&
        !(st["intro"].size() == 2 && is_text(st["intro"][0]) && is_text(st["intro"][1])))
        s.refuse(at + "/intro", "\"intro\" must be two caption lines");
    s.need(st, at, "question", is_text, "a text");
    s.art(st, at, "prop");
    // A bad answer is skipped, not the stage, so "b" is still checked when "a" is missing.
    for (const char* side : {"a", "b"}) {
        if (!s.need(
                st, at, side, [](const Json& v) { return v.is_object(); },
                "an answer { \"art\", \"label\", \"result\" }"))
            continue;
        const std::string answer = at + "/" + side;
        s.art(st[side], answer, "art");
        s.need(st[side], answer, "label", is_text, "a text");
        s.need(st[side], answer, "result", is_text, "a text");
    }
}

} // namespace

std::vector<std::string> check_stories(const fs::path& file, const std::string& text) {
    Stories s{file, text, {}};
    Json j;
    try {
        j = content::parse_json(text, file);
    } catch (const ContentFileError& e) {
        // Without a parsed document no place can be checked, so this one line is the whole result.
        return {e.what()};
    }
    if (!s.need(
            j, "", "chapters", [](const Json& v) { return v.is_array(); }, "a list of chapters"))
        return s.problems;
    const Json& chapters = j["chapters"];
    // A wrong count does not stop the check; the chapters that are listed are still looked at.
    if (chapters.size() != chapter_count)
        s.refuse("/chapters", "the game plays " + std::to_string(chapter_count) +
                                  " video chapters; this lists " + std::to_string(chapters.size()));
    // Places count from 0, so the first chapter is /chapters/0. An entry that is no object gets
    // five findings, one for each key asked of it.
    for (std::size_t n = 0; n < chapters.size(); ++n) {
        const Json& ch = chapters[n];
        const std::string at = "/chapters/" + std::to_string(n);
        s.need(ch, at, "title", is_text, "a text");
        if (s.need(
                ch, at, "mood", [](const Json& v) { return v.is_string(); }, "a text") &&
            !moods.count(ch["mood"].get<std::string>()))
            s.refuse(at + "/mood",
                     "mood \"" + ch["mood"].get<std::string>() +
                         "\" unknown (known: adventure, bright, gentle, mystery, playful, tense)");
        if (s.need(
                ch, at, "backdrop", [](const Json& v) { return v.is_string(); }, "a text") &&
            !backdrops.count(ch["backdrop"].get<std::string>()))
            s.refuse(at + "/backdrop", "backdrop \"" + ch["backdrop"].get<std::string>() +
                                           "\" unknown (known: day, dusk, party)");
        // A number written with a fraction, even 3.0, is no integer to the JSON library and is
        // refused.
        s.need(
            ch, at, "root", [](const Json& v) { return v.is_number_integer(); }, "a whole number");
        if (!s.need(
                ch, at, "stages", [](const Json& v) { return v.is_array(); }, "a list of stages"))
            continue;
        // The 3 in the message is fixed text and must follow stage_count if that changes.
        if (ch["stages"].size() != stage_count)
            s.refuse(at + "/stages",
                     "a chapter has exactly 3 stages, not " + std::to_string(ch["stages"].size()));
        for (std::size_t k = 0; k < ch["stages"].size(); ++k)
            check_stage(s, ch["stages"][k], at + "/stages/" + std::to_string(k));
    }
    return s.problems;
}

} // namespace by::author

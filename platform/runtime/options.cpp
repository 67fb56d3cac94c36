/*
 * Turns argv into an Options value, or into an exit code once help or an error has been printed.
 * The first word picks the path: `store` and `check` have small loops of their own, and anything
 * else goes through CLI11. CLI11 checks ranges and fixed words itself, while the size and the
 * insets arrive as text and are parsed afterwards, the size first because the insets are measured
 * against it. A result without options tells the caller to exit with the code beside it.
 */
#include "platform/runtime/options.h"

#include <CLI/CLI.hpp>
#include <iostream>

namespace by::runtime {

namespace {
// Writes w and h only on success, so a refused text leaves the defaults alone. "1080x1920" splits
// at index 4 into 1080 and 1920.
bool parse_size(const std::string& text, int& w, int& h) {
    const auto x = text.find('x');
    if (x == std::string::npos) return false;
    try {
        std::size_t a = 0, b = 0;
        const int ww = std::stoi(text.substr(0, x), &a);
        const int hh = std::stoi(text.substr(x + 1), &b);
        // stoi stops quietly at the first character it cannot use, so the counts it consumed must
        // match the lengths of both parts: "1080x1920px" uses 4 of the 6 characters on the right
        // and is refused.
        if (a != x || b != text.size() - x - 1 || ww < 16 || hh < 16 || ww > 8192 || hh > 8192) return false;
        w = ww;
        h = hh;
        return true;
    } catch (...) {
        // stoi throws on an empty part, on one that starts with no number and on one too large for
        // an int.
        return false;
    }
}

// "T,R,B,L": four whole numbers of pixels, each from 0 to 4096.
bool parse_insets(const std::string& text, std::array<int, 4>& out) {
    // Filled apart from `out`, so a list that fails halfway leaves the caller's insets as they
    // were.
    std::array<int, 4> v{};
    std::size_t pos = 0;
    for (int i = 0; i < 4; ++i) {
        // The last part runs to the end of the text: a fifth value leaves a comma in it and fails
        // the digit test, and a missing value makes find return npos.
        const std::size_t end = i < 3 ? text.find(',', pos) : text.size();
        if (end == std::string::npos || end == pos) return false;
        const std::string part = text.substr(pos, end - pos);
        // Digits only, so no sign and no space; at most four of them, so stoi cannot overflow
        // before the limit of 4096 is tested.
        if (part.find_first_not_of("0123456789") != std::string::npos || part.size() > 4) return false;
        v[static_cast<std::size_t>(i)] = std::stoi(part);
        if (v[static_cast<std::size_t>(i)] > 4096) return false;
        pos = end + 1;
    }
    out = v;
    return true;
}

// The store command takes its words verbatim (a value may look like an option, such as -5).
ParseResult parse_store(int argc, char** argv, Options o) {
    o.store_command = true;
    for (int i = 2; i < argc; ++i) {
        const std::string word = argv[i];
        if (word == "--data-dir") {
            // As for every other option: a word that looks like an option is not taken as the value.
            if (i + 1 >= argc || argv[i + 1][0] == '-') {
                std::cerr << "boranyelli store: --data-dir needs a folder"
                          << (i + 1 < argc ? std::string(", got the option '") + argv[i + 1] + "'" : "")
                          << "\n";
                return {std::nullopt, 2};
            }
            o.data_dir = argv[++i];
        } else if (word.rfind("--data-dir=", 0) == 0) {
            // Eleven is the length of "--data-dir=". This form also takes a folder whose name
            // starts with a dash, which the two-word form refuses.
            o.data_dir = word.substr(11);
        } else {
            o.store_args.push_back(word);
        }
    }
    return {o, 0};
}
// Refuses a word it does not know, where the store command would collect it, so a mistyped option
// cannot pass as a check of the default folder. A repeated --content keeps the last one.
ParseResult parse_check(int argc, char** argv, Options o) {
    o.check_command = true;
    for (int i = 2; i < argc; ++i) {
        const std::string word = argv[i];
        if (word == "--content") {
            if (i + 1 >= argc) {
                std::cerr << "boranyelli check: --content needs a folder\n";
                return {std::nullopt, 2};
            }
            o.content_dir = argv[++i];
        } else if (word.rfind("--content=", 0) == 0) {
            o.content_dir = word.substr(10);
        } else if (word == "--help" || word == "-h") {
            std::cout
                << "Usage: boranyelli check [--content DIR]\n"
                   "Checks every scene, template, animation controller, settings file and chapter story\n"
                   "of the content folder (default: the one the game runs from), printing each problem\n"
                   "as file:line:column: message. Exit code 0 when clean, 2 otherwise.\n";
            return {std::nullopt, 0};
        } else {
            std::cerr << "boranyelli check: unexpected \"" << word
                      << "\" (usage: boranyelli check [--content DIR])\n";
            return {std::nullopt, 2};
        }
    }
    return {o, 0};
}
} // namespace

ParseResult parse_options(int argc, char** argv) {
    Options o;
    // Both words are looked for only in first place and before CLI11 runs, which would refuse them
    // as unexpected arguments.
    if (argc >= 2 && std::string(argv[1]) == "store") return parse_store(argc, argv, o);
    if (argc >= 2 && std::string(argv[1]) == "check") return parse_check(argc, argv, o);

    CLI::App app{"Boran & Yelli: a game of video chapters and physics puzzles.", "boranyelli"};
    app.get_formatter()->column_width(46);
    // Empty size and inset texts leave the defaults of Options in place; ads_text starts as "fill"
    // so that a run without --ads fills its loads.
    std::string size_text, safe_text, ads_text = "fill";
    app.add_flag("--headless", o.headless,
                 "Run without a window or audio device; each frame lasts --dt seconds");
    app.add_option("--data-dir", o.data_dir,
                   "Folder of the saved progress and screenshots (default: the user's data folder)");
    app.add_option("--seed", o.seed, "Seed of every random draw (default 1)");
    app.add_option("--dt", o.dt, "Length of one headless frame in seconds (default 1/60)")
        ->check(CLI::Range(1e-4, 1.0));
    app.add_option("--size", size_text, "Output size in pixels, WxH (default 1080x1920)");
    app.add_option("--safe-area", safe_text,
                   "Screen pixels the interface keeps clear along the top, right, bottom and left edges "
                   "(a notch, rounded corners), T,R,B,L (default 0,0,0,0)");
    app.add_option("--script", o.script, "Scenario file to play, one command a line")
        ->check(CLI::ExistingFile);
    app.add_option("--trace", o.trace, "Write the trace to FILE, or - for standard output");
    app.add_option("--ads", ads_text,
                   "Whether the simulated ad network fills loads: fill or nofill (default fill)")
        ->check(CLI::IsMember({"fill", "nofill"}));
    app.add_option("--ad-seconds", o.ad_seconds, "Seconds a full-screen advert stays on screen (default 3)")
        ->check(CLI::Range(0.0, 3600.0));
    app.add_option("--scene", o.scene, "Scene to start in (default: the first of the build list)");
    app.add_flag("--dev-keys", o.dev_keys,
                 "Development keys: 1 claims a trophy, 2 moves the level map, 3 claims a building");
    app.add_option("--content", o.content_dir,
                   "Content folder to run from, such as the repository's content/; what it lacks (the "
                   "generated media) comes from the built content")
        ->check(CLI::ExistingDirectory);
    app.add_option("--chapter", o.chapter,
                   "Start in chapter N (1 to 22: puzzle 1, video chapter 1, puzzle 2, ...) with the progress "
                   "a player has on reaching it; a fresh data folder unless --data-dir")
        ->check(CLI::Range(1, 22));
    app.add_flag("--watch", o.watch,
                 "Reload the scene when a content file changes; a broken change is shown and the last good "
                 "content kept");
    app.add_flag("--debug-view", o.debug_view,
                 "Draw colliders, bodies asleep or awake, liquid particles and the frame time (key F3 "
                 "toggles it)");
    app.add_option("--frame-times", o.frame_times,
                   "Write each frame's wall time in milliseconds to FILE, one a line (for benchmarks)");
    app.footer(
        "Saved progress:\n"
        "  boranyelli store list|get KEY|set KEY int|str VALUE|delete KEY|clear [--data-dir DIR]\n"
        "Content check:\n"
        "  boranyelli check [--content DIR]\n"
        "Exit codes: 0 success; 1 key missing (store get); 2 bad arguments, a bad scenario line, a broken\n"
        "content file (or any problem found by check) or a damaged store file (store command).");

    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        // app.exit prints the help and returns 0. CallForHelp is a kind of ParseError, so its
        // handler has to stand first.
        return {std::nullopt, app.exit(e)};
    } catch (const CLI::ParseError& e) {
        std::cerr << "boranyelli: " << e.what() << "\n(see boranyelli --help)\n";
        return {std::nullopt, 2};
    }
    // The value alone cannot tell the default 1 from an explicit `--seed 1`, and a windowed run
    // treats the two differently.
    o.seed_given = app.count("--seed") > 0;
    o.ads_fill = ads_text == "fill";
    if (!size_text.empty()) {
        if (!parse_size(size_text, o.width, o.height)) {
            std::cerr << "boranyelli: --size: expected WxH with W and H from 16 to 8192, got \"" << size_text
                      << "\"\n";
            return {std::nullopt, 2};
        }
        o.size_given = true;
    }
    if (!safe_text.empty()) {
        const auto& a = o.safe_area;
        // parse_insets runs first and fills the array that `a` refers to, so the sums read the new
        // values. At 1080x1920 top and bottom together may take 960 pixels, right and left
        // together 540.
        if (!parse_insets(safe_text, o.safe_area) || a[0] + a[2] > o.height / 2 ||
            a[1] + a[3] > o.width / 2) {
            std::cerr
                << "boranyelli: --safe-area: expected T,R,B,L in whole pixels leaving at least half of the "
                << o.width << "x" << o.height << " screen, got \"" << safe_text << "\"\n";
            return {std::nullopt, 2};
        }
    }
    return {o, 0};
}

} // namespace by::runtime

#include "options.h"

#include <CLI/CLI.hpp>
#include <iostream>

namespace by::runtime {

namespace {
bool parse_size(const std::string& text, int& w, int& h) {
    const auto x = text.find('x');
    if (x == std::string::npos) return false;
    try {
        std::size_t a = 0, b = 0;
        const int ww = std::stoi(text.substr(0, x), &a);
        const int hh = std::stoi(text.substr(x + 1), &b);
        if (a != x || b != text.size() - x - 1 || ww < 16 || hh < 16 || ww > 8192 || hh > 8192) return false;
        w = ww;
        h = hh;
        return true;
    } catch (...) {
        return false;
    }
}

// The store command takes its words verbatim (a value may look like an option, such as -5).
ParseResult parse_store(int argc, char** argv, Options o) {
    o.store_command = true;
    for (int i = 2; i < argc; ++i) {
        const std::string word = argv[i];
        if (word == "--data-dir") {
            if (i + 1 >= argc) {
                std::cerr << "boranyelli store: --data-dir needs a folder\n";
                return {std::nullopt, 2};
            }
            o.data_dir = argv[++i];
        } else if (word.rfind("--data-dir=", 0) == 0) {
            o.data_dir = word.substr(11);
        } else {
            o.store_args.push_back(word);
        }
    }
    return {o, 0};
}
} // namespace

ParseResult parse_options(int argc, char** argv) {
    Options o;
    if (argc >= 2 && std::string(argv[1]) == "store") return parse_store(argc, argv, o);

    CLI::App app{"Boran & Yelli: a game of video chapters and physics puzzles.", "boranyelli"};
    app.get_formatter()->column_width(46);
    std::string size_text, ads_text = "fill";
    app.add_flag("--headless", o.headless,
                 "Run without a window or audio device; each frame lasts --dt seconds");
    app.add_option("--data-dir", o.data_dir,
                   "Folder of the saved progress and screenshots (default: the user's data folder)");
    app.add_option("--seed", o.seed, "Seed of every random draw (default 1)");
    app.add_option("--dt", o.dt, "Length of one headless frame in seconds (default 1/60)")
        ->check(CLI::Range(1e-4, 1.0));
    app.add_option("--size", size_text, "Output size in pixels, WxH (default 1080x1920)");
    app.add_option("--script", o.script, "Scenario file to play, one command a line")
        ->check(CLI::ExistingFile);
    app.add_option("--trace", o.trace, "Write the trace to FILE, or - for standard output");
    app.add_option("--ads", ads_text,
                   "Whether the simulated ad network fills loads: fill or nofill (default fill)")
        ->check(CLI::IsMember({"fill", "nofill"}));
    app.add_option("--ad-seconds", o.ad_seconds, "Seconds a full-screen advert stays on screen (default 3)")
        ->check(CLI::Range(0.0, 3600.0));
    app.add_option("--scene", o.scene, "Scene to start in (default: the first of the build list)");
    app.add_option("--frame-times", o.frame_times,
                   "Write each frame's wall time in milliseconds to FILE, one a line (for benchmarks)");
    app.footer(
        "Saved progress:\n"
        "  boranyelli store list|get KEY|set KEY int|str VALUE|delete KEY|clear [--data-dir DIR]\n"
        "Exit codes: 0 success; 1 key missing (store get); 2 bad arguments, a bad scenario line, a broken\n"
        "content file or a damaged store file (store command).");

    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        return {std::nullopt, app.exit(e)};
    } catch (const CLI::ParseError& e) {
        std::cerr << "boranyelli: " << e.what() << "\n(see boranyelli --help)\n";
        return {std::nullopt, 2};
    }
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
    return {o, 0};
}

} // namespace by::runtime

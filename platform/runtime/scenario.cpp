/*
 * Turns scenario text into a list of Commands. parse_scenario() loads the file and hands it to
 * parse_scenario_text(), which cuts comments, skips blank lines and counts lines; parse_line()
 * then picks a branch by the first word and checks the arguments through a LineReader. A bad line
 * throws ScenarioError, so a caller gets either the whole list or nothing. Whether a press target
 * or a key name exists is not checked here.
 */
#include "platform/runtime/scenario.h"

#include <charconv>
#include <cmath>
#include <fstream>
#include <sstream>

namespace by::runtime {
namespace {

std::vector<std::string> split(const std::string& line) {
    std::vector<std::string> words;
    std::istringstream in(line);
    for (std::string w; in >> w;)
        words.push_back(w);
    return words;
}

// Holds references to parse_line()'s locals and parameters, so it must not outlive that call. The
// word indexes passed to its methods are not range-checked: arity() or a size test has to come
// first.
struct LineReader {
    const std::string& file;
    int line;
    const std::vector<std::string>& words; // words[0] is the command
    ScreenSize screen;

    [[noreturn]] void fail(const std::string& what) const {
        throw ScenarioError(file + ":" + std::to_string(line) + ": " + what);
    }
    void arity(std::size_t n, const std::string& usage) const {
        if (words.size() - 1 != n)
            fail(words[0] + ": expected " + std::to_string(n) + (n == 1 ? " argument" : " arguments") + " (" +
                 words[0] + (usage.empty() ? "" : " " + usage) + "), got " +
                 std::to_string(words.size() - 1));
    }
    double number(std::size_t i, const std::string& what) const {
        const std::string& w = words[i];
        double v = 0;
        // The whole word must be a number: "5s" stops before its end and is refused. from_chars
        // also reads "inf" and "nan", which the finite test turns away.
        auto [end, ec] = std::from_chars(w.data(), w.data() + w.size(), v);
        if (ec != std::errc() || end != w.data() + w.size() || !std::isfinite(v))
            fail(words[0] + ": expected " + what + ", got \"" + w + "\"");
        return v;
    }
    // Positions and wheel values are floats downstream: a number beyond a float's range is refused here.
    float real(std::size_t i, const std::string& what) const {
        // 1e39 is a finite double but becomes infinite as a float, so it passes number() and fails
        // here.
        const double v = number(i, what);
        if (!std::isfinite(static_cast<float>(v)))
            fail(words[0] + ": expected " + what + ", got \"" + words[i] + "\"");
        return static_cast<float>(v);
    }
    // Pixel x and y at words i and i + 1, within a screen's width or height of the screen.
    void position(std::size_t i, float& x, float& y) const {
        x = real(i, "a pixel x");
        y = real(i + 1, "a pixel y");
        // On a 1080-pixel-wide screen x may run from -1080 to 2160, both ends included.
        const auto within = [](float v, int side) { return v >= -side && v <= 2.0f * side; };
        if (!within(x, screen.width) || !within(y, screen.height))
            fail(words[0] + ": position " + words[i] + " " + words[i + 1] +
                 " is more than a screen off the " + std::to_string(screen.width) + "x" +
                 std::to_string(screen.height) + " screen");
    }
    long long integer(std::size_t i, const std::string& what) const {
        const std::string& w = words[i];
        long long v = 0;
        // A value too large for long long sets ec, so it is refused rather than wrapped.
        auto [end, ec] = std::from_chars(w.data(), w.data() + w.size(), v);
        if (ec != std::errc() || end != w.data() + w.size())
            fail(words[0] + ": expected " + what + ", got \"" + w + "\"");
        return v;
    }
    void one_of(std::size_t i, std::initializer_list<const char*> options) const {
        std::string list;
        for (const char* o : options) {
            if (words[i] == o) return;
            list += (list.empty() ? "" : " or ") + std::string(o);
        }
        fail(words[0] + ": expected " + list + ", got \"" + words[i] + "\"");
    }
};

// What separates words: the same characters as split() skips, so both agree on where a word ends.
constexpr const char* blanks = " \t\r\v\f";

// The rest of a line after its first `skip` words, for names that may contain spaces.
std::string rest_of(const std::string& line, std::size_t skip) {
    // Each round steps over blanks and then one word. With skip 4, "store set name str big  red "
    // gives "big  red": inner blanks stay, outer ones go. Too few words carry npos through the
    // searches and give an empty string.
    std::size_t pos = 0;
    for (std::size_t k = 0; k < skip; ++k) {
        pos = line.find_first_not_of(blanks, pos);
        pos = line.find_first_of(blanks, pos);
    }
    pos = line.find_first_not_of(blanks, pos);
    if (pos == std::string::npos) return {};
    return line.substr(pos, line.find_last_not_of(blanks) + 1 - pos);
}

// raw must hold at least one word, with its comment already cut, since words[0] is read without a
// test.
Command parse_line(const std::string& raw, const std::string& file, int line_no, ScreenSize screen) {
    const auto words = split(raw);
    LineReader r{file, line_no, words, screen};
    Command c{};
    c.line = line_no;
    c.text = rest_of(raw, 0);
    // The default arguments; press, store and shot replace them below.
    c.words.assign(words.begin() + 1, words.end());
    const std::string& cmd = words[0];
    using K = Command::Kind;
    if (cmd == "wait") {
        r.arity(1, "SECONDS");
        c.kind = K::wait;
        c.number = r.number(1, "a number of seconds");
        if (c.number < 0)
            r.fail("wait: expected a number of seconds of at least 0, got \"" + words[1] + "\"");
    } else if (cmd == "frames") {
        r.arity(1, "N");
        c.kind = K::frames;
        c.count = r.integer(1, "a whole number of frames");
        if (c.count < 0)
            r.fail("frames: expected a whole number of frames of at least 0, got \"" + words[1] + "\"");
    } else if (cmd == "press") {
        if (words.size() < 2) r.fail("press: expected 1 argument (press TARGET), got 0");
        c.kind = K::press;
        c.words = {rest_of(raw, 1)}; // object names may hold spaces
    } else if (cmd == "tap") {
        r.arity(2, "X Y");
        c.kind = K::tap;
        r.position(1, c.x, c.y);
    } else if (cmd == "pointer") {
        r.arity(3, "down|move|up X Y");
        r.one_of(1, {"down", "move", "up"});
        c.kind = K::pointer;
        r.position(2, c.x, c.y);
    } else if (cmd == "touch") {
        r.arity(4, "ID down|move|up X Y");
        c.kind = K::touch;
        c.id = static_cast<int>(r.integer(1, "a touch id"));
        r.one_of(2, {"down", "move", "up"});
        r.position(3, c.x, c.y);
    } else if (cmd == "wheel") {
        r.arity(1, "V");
        c.kind = K::wheel;
        // real() rather than number(): the value is stored as a double but has to fit a float.
        c.number = r.real(1, "a scroll-wheel value");
    } else if (cmd == "key") {
        r.arity(1, "K");
        // The key name stays in c.words as written.
        c.kind = K::key;
    } else if (cmd == "ads") {
        r.arity(1, "fill|nofill");
        r.one_of(1, {"fill", "nofill"});
        c.kind = K::ads;
    } else if (cmd == "ad") {
        r.arity(1, "close|reward|fail");
        r.one_of(1, {"close", "reward", "fail"});
        c.kind = K::ad;
    } else if (cmd == "store") {
        if (words.size() < 2) r.fail("store: expected set KEY int|str VALUE or delete KEY");
        r.one_of(1, {"set", "delete"});
        // c.words ends up as KEY alone for delete, and as KEY, type, VALUE for set, so it is read
        // by position without the sub-command.
        if (words[1] == "delete") {
            if (words.size() != 3)
                r.fail("store delete: expected 1 argument (KEY), got " + std::to_string(words.size() - 2));
            c.kind = K::store_delete;
            c.words = {words[2]};
        } else {
            if (words.size() < 5) r.fail("store set: expected KEY int|str VALUE");
            r.one_of(3, {"int", "str"});
            c.kind = K::store_set;
            if (words[3] == "int") {
                if (words.size() != 5) r.fail("store set: expected one integer VALUE");
                const long long v = r.integer(4, "a 32-bit integer");
                // 2147483648 fits the long long read here but not 32 bits, so it is refused.
                if (v < INT32_MIN || v > INT32_MAX)
                    r.fail("store set: expected a 32-bit integer, got \"" + words[4] + "\"");
                c.words = {words[2], "int", words[4]};
            } else {
                // Skips store, set, KEY and str, so VALUE keeps the spaces between its words.
                c.words = {words[2], "str", rest_of(raw, 4)};
            }
        }
    } else if (cmd == "shot") {
        if (words.size() < 2) r.fail("shot: expected 1 argument (shot FILE), got 0");
        c.kind = K::shot;
        c.words = {rest_of(raw, 1)};
    } else if (cmd == "dump") {
        r.arity(0, "");
        c.kind = K::dump;
    } else if (cmd == "background" || cmd == "foreground") {
        r.arity(0, "");
        c.kind = cmd == "background" ? K::background : K::foreground;
    } else if (cmd == "quit") {
        r.arity(0, "");
        c.kind = K::quit;
    } else {
        r.fail("unknown command \"" + cmd +
               "\" (expected wait, frames, press, tap, pointer, touch, wheel, key, ads, ad, store, shot, "
               "dump, background, foreground or quit)");
    }
    return c;
}

} // namespace

std::vector<Command> parse_scenario_text(const std::string& text, const std::string& file_name,
                                         ScreenSize screen) {
    std::vector<Command> out;
    std::istringstream in(text);
    int line_no = 0;
    for (std::string line; std::getline(in, line);) {
        ++line_no;
        // A # starts a comment wherever it stands, so no object name, file name or string value
        // can contain one. The line is counted before it is cut or skipped, so error messages
        // match the file's own numbering.
        if (auto hash = line.find('#'); hash != std::string::npos) line.erase(hash);
        if (split(line).empty()) continue;
        out.push_back(parse_line(line, file_name, line_no, screen));
    }
    return out;
}

std::vector<Command> parse_scenario(const std::filesystem::path& file, ScreenSize screen) {
    // Binary mode leaves line ends as they are; the carriage return of a Windows line end is then
    // skipped as a blank.
    std::ifstream in(file, std::ios::binary);
    if (!in) throw ScenarioError(file.string() + ": cannot be read");
    std::stringstream ss;
    ss << in.rdbuf();
    return parse_scenario_text(ss.str(), file.string(), screen);
}

} // namespace by::runtime

// Scenario files through the parser the runner uses. Each accepted command must read back the same from
// the text it keeps for the trace, so a trace line always names what was run.
#include "fuzz_support.h"

#include "platform/runtime/scenario.h"

#include <cmath>

namespace {
using by::fuzz::broken;
using by::runtime::Command;

bool same(const Command& a, const Command& b) {
    // NaN is unequal to itself, so a plain == would report a difference where both reads gave NaN.
    const auto same_number = [](double x, double y) { return x == y || (std::isnan(x) && std::isnan(y)); };
    return a.kind == b.kind && a.words == b.words && same_number(a.number, b.number) && a.count == b.count &&
           same_number(a.x, b.x) && same_number(a.y, b.y) && a.id == b.id;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<Command> commands;
    // Only a ScenarioError counts as a refusal; another exception leaves the function and ends the
    // run as a crash.
    try {
        commands = by::runtime::parse_scenario_text(text, "fuzz.scenario");
    } catch (const by::runtime::ScenarioError& e) {
        if (std::string(e.what()).rfind("fuzz.scenario:", 0) != 0) broken("an error names no file and line");
        return 0;
    }
    int last_line = 0;
    for (const Command& c : commands) {
        // Starting from 0, this asks for lines from 1 up and at most one command a line.
        if (c.line <= last_line) broken("commands out of line order");
        last_line = c.line;
        if (c.text.find('\n') != std::string::npos || c.text.find('#') != std::string::npos)
            broken("a command's text holds a line break or a comment");
        // NaN fails the first test and infinity the second.
        if (c.kind == Command::Kind::wait && !(c.number >= 0 && std::isfinite(c.number))) broken("bad wait");
        if (c.kind == Command::Kind::frames && c.count < 0) broken("negative frames");
        if (!std::isfinite(c.x) || !std::isfinite(c.y)) broken("a pointer position that is not a number");
        if ((c.kind == Command::Kind::press || c.kind == Command::Kind::shot) &&
            (c.words.size() != 1 || c.words[0].empty()))
            broken("a press or shot without its target: " + c.text);
        std::vector<Command> again;
        // Unlike the first parse, a refusal here is a failure, since the text came from an
        // accepted command.
        try {
            again = by::runtime::parse_scenario_text(c.text, "again");
        } catch (const by::runtime::ScenarioError& e) {
            broken("the text of an accepted command does not parse: " + c.text + ": " + e.what());
        }
        // The size is tested first, so again[0] is not touched when nothing was read.
        if (again.size() != 1 || !same(again[0], c))
            broken("the text of a command reads back differently: " + c.text);
    }
    return 0;
}

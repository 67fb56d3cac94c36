// The game binary with its store files opened through the fault layer. BY_FAULT names the operation to
// fail ("write:3:full", see parse_fault_plan); BY_FAULT_COUNTS names a file that receives
// "writes syncs opens failed" when the run ends, so a test can count a clean run's operations.
#include "fault_vfs.h"

#include "game/flow/register.h"
#include "platform/runtime/runner.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>

int main(int argc, char** argv) {
    std::optional<by::test::FaultPlan> plan;
    if (const char* spec = std::getenv("BY_FAULT"); spec && *spec) {
        plan = by::test::parse_fault_plan(spec);
        if (!plan) {
            std::fprintf(stderr, "fault_game: BY_FAULT: expected OP:N:KIND[:sticky], got \"%s\"\n", spec);
            return 3;
        }
    }
    by::test::install_fault_vfs(plan);
    by::runtime::Setup setup;
    setup.register_types = [] { by::game::register_types(); };
    const int code = by::runtime::run(argc, argv, setup);
    if (const char* file = std::getenv("BY_FAULT_COUNTS"); file && *file) {
        const auto c = by::test::fault_counts();
        std::ofstream(file) << c.writes << ' ' << c.syncs << ' ' << c.opens << ' ' << c.failed << '\n';
    }
    return code;
}

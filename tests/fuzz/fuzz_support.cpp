/*
 * Gives the fuzz targets file access, a scratch folder and a common way to fail. Each failed check
 * ends in broken(), which writes one line and aborts, so helpers need no error results.
 */
#include "fuzz_support.h"

#include "platform/core/trace.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <unistd.h>

namespace by::fuzz {
namespace fs = std::filesystem;

namespace {
// libFuzzer may close stderr to silence the readers' error lines; a broken promise must still be heard.
const int report_fd = ::dup(2);

struct Scratch {
    fs::path path;
    Scratch() {
        std::string pattern = (fs::temp_directory_path() / "by-fuzz-XXXXXX").string();
        // mkdtemp replaces the X characters in place, so the pattern holds the real path
        // afterwards.
        if (!mkdtemp(pattern.data())) broken("cannot make a scratch folder under " + pattern);
        path = pattern;
    }
    ~Scratch() {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
};
} // namespace

const fs::path& scratch() {
    // Made on the first call and removed by the static's destructor at normal exit. An abort skips
    // that, so a crashed run leaves its folder.
    static Scratch s;
    return s.path;
}

void write_file(const fs::path& file, const std::uint8_t* data, std::size_t size) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    // Also catches a file that could not be opened.
    if (!out) broken("cannot write " + file.string());
}

std::string read_file(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void broken(std::string_view what) {
    const std::string line = "fuzz: broken invariant: " + std::string(what) + "\n";
    if (::write(report_fd, line.data(), line.size()) < 0) std::fputs(line.c_str(), stderr);
    std::abort();
}

void trace_to_nowhere() {
    trace::set_writer([](const std::string& line) {
        if (line.find('\n') != std::string::npos) broken("a trace line spans lines: " + line);
        // With exceptions off, bad text gives a discarded value, which is not an object and fails
        // the next check.
        const auto parsed = trace::Json::parse(line, nullptr, false);
        if (!parsed.is_object()) broken("a trace line is not a JSON object: " + line);
    });
}

} // namespace by::fuzz

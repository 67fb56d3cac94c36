#pragma once
// Shared fixtures for the store tests: a scratch folder and a catcher for trace lines.
#include "platform/core/trace.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace by::test {

class TempDir {
public:
    TempDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "by-store-XXXXXX").string();
        path_ = mkdtemp(pattern.data());
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

// Collects every trace line while alive; log lines reach the trace too, so errors can be counted.
class TraceCatcher {
public:
    TraceCatcher() {
        trace::set_writer([this](const std::string& line) { lines_.push_back(trace::Json::parse(line)); });
    }
    ~TraceCatcher() { trace::set_writer({}); }
    TraceCatcher(const TraceCatcher&) = delete;
    TraceCatcher& operator=(const TraceCatcher&) = delete;

    std::vector<trace::Json> events(const std::string& ev) const {
        std::vector<trace::Json> out;
        for (const auto& line : lines_) {
            if (line["ev"] == ev) out.push_back(line);
        }
        return out;
    }
    std::vector<std::string> errors() const {
        std::vector<std::string> out;
        for (const auto& line : events("log")) {
            if (line["level"] == "error") out.push_back(line["text"].get<std::string>());
        }
        return out;
    }
    void clear() { lines_.clear(); }
    const std::vector<trace::Json>& all() const { return lines_; }

private:
    std::vector<trace::Json> lines_;
};

// A path in single quotes, as the store's messages name files.
inline std::string quoted(const std::filesystem::path& p) {
    std::string out(1, '\'');
    out += p.string();
    out += '\'';
    return out;
}

inline std::string read_bytes(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void write_bytes(const std::filesystem::path& p, const std::string& bytes) {
    std::ofstream(p, std::ios::binary | std::ios::trunc) << bytes;
}

// Name -> contents of every file in a folder, to prove that something left it untouched.
inline std::map<std::string, std::string> snapshot(const std::filesystem::path& dir) {
    std::map<std::string, std::string> out;
    if (!std::filesystem::exists(dir)) return out;
    for (const auto& e : std::filesystem::directory_iterator(dir)) {
        if (e.is_regular_file()) out[e.path().filename().string()] = read_bytes(e.path());
    }
    return out;
}

// "name (size)" of every file in a folder, for failure messages.
inline std::string names(const std::filesystem::path& dir) {
    std::string out;
    for (const auto& [name, bytes] : snapshot(dir))
        out += name + " (" + std::to_string(bytes.size()) + ") ";
    return out;
}

} // namespace by::test

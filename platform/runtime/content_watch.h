#pragma once
// --watch: notices changed scene, template, controller and settings files under the content folder,
// reads each one as the game would, and says when the scene may reload. A change that does not read
// keeps the last good content and is shown on screen and in the log until a later change mends it.
#include <filesystem>
#include <map>
#include <set>
#include <string>

namespace by::runtime {

class ContentWatch {
public:
    explicit ContentWatch(std::filesystem::path root);
    ~ContentWatch();
    ContentWatch(const ContentWatch&) = delete;
    ContentWatch& operator=(const ContentWatch&) = delete;

    // Looks at the files every quarter of a second of `real_seconds`; true when every changed file,
    // unchanged since the last look, reads and the scene should reload (they are then read afresh).
    bool poll(double real_seconds);
    // The message of the change that does not read; empty when none waits.
    const std::string& problem() const { return problem_; }

private:
    struct Stamp {
        std::filesystem::file_time_type time;
        std::uintmax_t size = 0;
        bool operator==(const Stamp&) const = default;
    };
    std::map<std::filesystem::path, Stamp> scan() const;
    std::string check(const std::filesystem::path& file) const;

    std::filesystem::path root_;
    std::map<std::filesystem::path, Stamp> seen_;
    std::set<std::filesystem::path> pending_;
    std::string problem_;
    bool checked_ = false; // the pending files were read since they last changed
    double since_ = 0;
    int layer_ = 0;
};

} // namespace by::runtime

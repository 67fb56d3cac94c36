#pragma once
// The threads that make rasters asked for ahead: a few, each making one raster at a time, so a screen's
// worth of pictures asked for at once never has more than that many half made (each holds the
// rasteriser's working memory and its picture's pixels).
#include <cstddef>
#include <functional>
#include <memory>
#include <string>

struct SDL_Surface;

namespace by::render::raster_jobs {

// Threads making rasters at once.
constexpr int threads = 3;

// A raster made: its pixels, or null with the reason.
struct Made {
    SDL_Surface* surface = nullptr;
    std::string why;
};

struct Job;
using JobPtr = std::shared_ptr<Job>;

// Queues `work`; the first free thread runs it.
JobPtr start(std::function<Made()> work);
bool done(const JobPtr& job);
// The job's result, once: waits for it when a thread runs it, runs it here when none has begun it.
Made take(const JobPtr& job);
// Drops a job no thread has begun; false when it runs or is done (take it then).
bool cancel(const JobPtr& job);
// Jobs being run by a thread now.
std::size_t running();

} // namespace by::render::raster_jobs

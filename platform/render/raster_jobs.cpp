/*
 * Runs raster work on a few threads that the first job starts. A job waits in a queue, a thread
 * runs it with the lock released, and the result stays in the job until take() moves it out. One
 * mutex guards the queue and the job states, so work is run by a thread or by the caller of
 * take(), never by both.
 */
#include "platform/render/raster_jobs.h"

#include <SDL.h>
#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace by::render::raster_jobs {

// Goes queued, running, done, taken when a thread makes it, or straight from queued to taken
// through take() or cancel().
struct Job {
    enum class State { queued, running, done, taken };
    std::function<Made()> work;
    State state = State::queued;
    Made made;
};

namespace {

class Pool {
public:
    // Drops what is still queued, then waits for running work to end, because the threads use this
    // object's members until they leave run().
    ~Pool() {
        {
            std::lock_guard lock(mutex_);
            quit_ = true;
            queue_.clear();
        }
        wake_.notify_all();
        for (auto& t : threads_)
            t.join();
    }
    JobPtr start(std::function<Made()> work) {
        auto job = std::make_shared<Job>();
        job->work = std::move(work);
        std::lock_guard lock(mutex_);
        if (threads_.empty())
            for (int i = 0; i < threads; ++i)
                threads_.emplace_back([this] { run(); });
        queue_.push_back(job);
        wake_.notify_one();
        return job;
    }
    bool done(const JobPtr& job) {
        std::lock_guard lock(mutex_);
        return job->state == Job::State::done;
    }
    Made take(const JobPtr& job) {
        std::unique_lock lock(mutex_);
        if (job->state == Job::State::queued) {
            // Waiting behind other screens' pictures would be slower than making it here.
            unqueue(job);
            // Off the queue the job is out of the threads' reach, so its work can run unlocked
            // while they carry on.
            lock.unlock();
            Made made = job->work();
            lock.lock();
            job->state = Job::State::taken;
            return made;
        }
        // A taken job never becomes done again, so a second take() would wait here for good.
        finished_.wait(lock, [&] { return job->state == Job::State::done; });
        job->state = Job::State::taken;
        return std::move(job->made);
    }
    bool cancel(const JobPtr& job) {
        std::lock_guard lock(mutex_);
        if (job->state != Job::State::queued) return false;
        unqueue(job);
        job->state = Job::State::taken;
        return true;
    }
    std::size_t running() {
        std::lock_guard lock(mutex_);
        return running_;
    }

private:
    // Needs the lock held and the job still queued: erasing end() is undefined.
    void unqueue(const JobPtr& job) { queue_.erase(std::find(queue_.begin(), queue_.end(), job)); }
    void run() {
        std::unique_lock lock(mutex_);
        for (;;) {
            wake_.wait(lock, [&] { return quit_ || !queue_.empty(); });
            if (quit_) return;
            JobPtr job = std::move(queue_.front());
            queue_.pop_front();
            job->state = Job::State::running;
            ++running_;
            lock.unlock();
            Made made = job->work();
            // The library keeps its error text per thread and frees it only for its own.
            SDL_TLSCleanup();
            lock.lock();
            job->made = std::move(made);
            job->state = Job::State::done;
            --running_;
            // Callers waiting for different jobs share this condition, so waking just one could
            // wake the wrong one.
            finished_.notify_all();
        }
    }
    std::mutex mutex_;
    std::condition_variable wake_, finished_;
    std::deque<JobPtr> queue_;
    std::vector<std::thread> threads_;
    std::size_t running_ = 0;
    bool quit_ = false;
};

Pool& pool() {
    static Pool p;
    return p;
}

} // namespace

JobPtr start(std::function<Made()> work) {
    return pool().start(std::move(work));
}
bool done(const JobPtr& job) {
    return pool().done(job);
}
Made take(const JobPtr& job) {
    return pool().take(job);
}
bool cancel(const JobPtr& job) {
    return pool().cancel(job);
}
std::size_t running() {
    return pool().running();
}

} // namespace by::render::raster_jobs

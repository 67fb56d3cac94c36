// Writes keys in a loop until killed. It prints "S" once it runs (the crash test times its kill from
// there, so a slow start on a loaded machine does not eat the time meant for writing); before each
// operation "B <op>" (one for each write of a batch), and "A" once the call or the batch has returned
// ("F" if it reported a failure), so the crash test knows which writes were acknowledged and which were
// in flight.
//   store_crash_writer DIR SEED
#include "platform/store/store.h"

#include <cstdlib>
#include <random>
#include <string>
#include <unistd.h>

namespace {

void say(const std::string& line) {
    const std::string text = line + "\n";
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(STDOUT_FILENO, text.data() + done, text.size() - done);
        if (n <= 0) std::_Exit(3);
        done += static_cast<std::size_t>(n);
    }
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) return 2;
    std::mt19937 rng(static_cast<unsigned>(std::strtoul(argv[2], nullptr, 10)));
    say("S");
    by::Store store(argv[1]);
    static constexpr char alphabet[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    // One write; inside a batch it only joins it.
    auto one = [&](unsigned pick) {
        const std::string key = std::string(1, 'k') + std::to_string(rng() % 12);
        if (pick < 55) {
            const auto value = static_cast<std::int32_t>(rng());
            say("B I " + key + " " + std::to_string(value));
            return store.set_int(key, value);
        }
        if (pick < 90) {
            // Lengths up to several hundred bytes make the tree split and merge pages.
            std::string value(rng() % 700, ' ');
            for (char& c : value)
                c = alphabet[rng() % (sizeof alphabet - 1)];
            say("B S " + key + " " + value);
            return store.set_string(key, value);
        }
        if (pick < 99) {
            say("B D " + key);
            return store.delete_key(key);
        }
        say("B X");
        return store.delete_all();
    };
    for (int i = 0; i < 1000000; ++i) {
        bool ok = false;
        // Every fifth operation is a batch of two to five writes: several "B" lines, one "A".
        if (rng() % 5 == 0) {
            by::Store::Batch together(store);
            for (unsigned n = 2 + rng() % 4; n > 0; --n)
                one(rng() % 100);
            ok = together.commit();
        } else {
            ok = one(rng() % 100);
        }
        say(ok ? "A" : "F");
    }
    return 0;
}

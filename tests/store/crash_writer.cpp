// Writes keys in a loop until killed. It prints "S" once it runs (the crash test times its kill from
// there, so a slow start on a loaded machine does not eat the time meant for writing); before each
// operation "B <op>", and "A" once the call has returned ("F" if it reported a failure), so the crash
// test knows which writes were acknowledged and which one was in flight.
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
    for (int i = 0; i < 1000000; ++i) {
        const std::string key = std::string(1, 'k') + std::to_string(rng() % 12);
        const unsigned pick = rng() % 100;
        bool ok = false;
        if (pick < 55) {
            const auto value = static_cast<std::int32_t>(rng());
            say("B I " + key + " " + std::to_string(value));
            ok = store.set_int(key, value);
        } else if (pick < 90) {
            // Lengths up to several hundred bytes make the tree split and merge pages.
            std::string value(rng() % 700, ' ');
            for (char& c : value)
                c = alphabet[rng() % (sizeof alphabet - 1)];
            say("B S " + key + " " + value);
            ok = store.set_string(key, value);
        } else if (pick < 99) {
            say("B D " + key);
            ok = store.delete_key(key);
        } else {
            say("B X");
            ok = store.delete_all();
        }
        say(ok ? "A" : "F");
    }
    return 0;
}

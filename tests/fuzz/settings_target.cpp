// The ad settings file (content/Settings/ads.json) through the function the ads manager starts with: a
// broken file gives no key and one error line, never a crash.
#include "fuzz_support.h"

#include "ads/AdsManager.h"
#include "core/resources.h"

#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    unsetenv("BORANYELLI_AD_SDK_KEY");
    std::filesystem::create_directories(by::fuzz::scratch() / "Settings");
    by::resources::set_root(by::fuzz::scratch());
    by::fuzz::trace_to_nowhere();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    by::fuzz::write_file(by::fuzz::scratch() / "Settings" / "ads.json", data, size);
    const std::string key = by::game::AdsManager::load_sdk_key();
    const auto j = nlohmann::json::parse(data, data + size, nullptr, false);
    const bool good = j.is_object() && j.contains("sdk_key") && j["sdk_key"].is_string();
    if (good && key != j["sdk_key"].get<std::string>()) by::fuzz::broken("the key read is not the file's");
    if (!good && !key.empty()) by::fuzz::broken("a broken settings file gave a key");
    return 0;
}

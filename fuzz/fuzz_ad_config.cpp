// The advert configuration reader: every input is a configuration or one line naming the file.
#include "fuzz_input.h"
#include "platform/ad_service.h"

using namespace splitrace;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::filesystem::path file = fuzz::as_file(data, size, "ads.json");
    const platform::LoadedAdConfig loaded = platform::read_ad_config(file);
    if (!loaded.error.empty()) fuzz::expect_one_line(loaded.error, file.string());
    return 0;
}

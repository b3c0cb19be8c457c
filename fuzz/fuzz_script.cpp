// The scenario-script reader: every input is a script or one line naming the file and the step.
#include "app/script_runner.h"
#include "fuzz_input.h"

using namespace splitrace;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::filesystem::path file = fuzz::as_file(data, size, "script.json");
    const app::LoadedScript loaded = app::load_script(file);
    if (!loaded.error.empty()) fuzz::expect_one_line(loaded.error, file.string());
    return 0;
}

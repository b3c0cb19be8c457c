// The car catalogue reader: every input is 24 cars or one line naming the file.
#include <stdexcept>

#include "fuzz_input.h"
#include "vehicles/car_catalogue.h"

using namespace splitrace;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::filesystem::path file = fuzz::as_file(data, size, "cars.json");
    try {
        for (const CarSpec& car : load_car_catalogue(file)) car_ratings(car);
    } catch (const std::runtime_error& e) {
        fuzz::expect_one_line(e.what(), file.string());
    }
    return 0;
}

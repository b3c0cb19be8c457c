// The shipped catalogue of 24 cars and the reader's one-line errors for a broken file.
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <set>
#include <unistd.h>

#include "vehicles/car_catalogue.h"

namespace splitrace {
namespace {

TEST(CarCatalogue, ShipsTwentyFourNamedCarsOfEveryClass) {
    const auto& cars = car_catalogue();
    ASSERT_EQ(cars.size(), 24u);
    // Sets drop duplicates, so 24 distinct names prove that none repeats, and comparing the class
    // set as a whole catches both a missing class and an unexpected one.
    std::set<std::string> names, classes;
    for (const CarSpec& car : cars) {
        names.insert(car.name);
        classes.insert(car.car_class);
    }
    EXPECT_EQ(names.size(), 24u) << "every car has its own name";
    EXPECT_EQ(classes, (std::set<std::string>{"drifty", "grippy", "heavy", "light"}));
}

TEST(CarCatalogue, ClassesDifferWhereTheyShould) {
    for (const CarSpec& car : car_catalogue()) {
        SCOPED_TRACE(car.name);
        const CarRatings r = car_ratings(car);
        for (int rating : {r.speed, r.acceleration, r.handling, r.drift}) {
            EXPECT_GE(rating, 1);
            EXPECT_LE(rating, 10);
        }
        if (car.car_class == "light") {
            EXPECT_LT(car.mass, 1100.0f);
        } else if (car.car_class == "heavy") {
            EXPECT_GT(car.mass, 1500.0f);
        } else if (car.car_class == "grippy") {
            EXPECT_GT(car.grip, 1.1f);
        } else {
            EXPECT_LT(car.rear_grip, 0.95f);
        }
    }
}

TEST(CarCatalogue, IndexOutsideTheCarouselGivesTheFirstCar) {
    // 24 is one past the last index. Comparing addresses rather than contents also shows that the
    // result refers to the catalogue's own entry, not to a copy.
    for (int index : {-1, 24, 1000}) EXPECT_EQ(&car_spec(index), &car_catalogue().front()) << index;
    EXPECT_EQ(&car_spec(23), &car_catalogue().back());
}

// Gives each case a scratch file, written on demand and deleted afterwards, so the reader is
// tested on real files and the shipped catalogue is left alone.
class CatalogueFile : public ::testing::Test {
protected:
    std::filesystem::path write(const std::string& text) {
        // The stream is a temporary, destroyed at the end of this statement, so the text is
        // flushed and the file closed before a reader opens it. A second write replaces the first.
        std::ofstream(file) << text;
        return file;
    }
    // Catches only runtime_error, the type the reader is expected to throw; an exception of
    // another type passes through and fails the test.
    std::string error_of(const std::string& text) {
        try {
            load_car_catalogue(write(text));
        } catch (const std::runtime_error& e) {
            return e.what();
        }
        return "";
    }
    // Removing a file that does not exist is no error, so this also suits a test that never wrote
    // one.
    void TearDown() override { std::filesystem::remove(file); }
    // A file of this test's own: CTest runs the cases side by side, each in its own process.
    std::filesystem::path file = std::filesystem::temp_directory_path() /
                                 ("cars-" + std::to_string(::getpid()) + "-" +
                                  ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".json");
};

// The first entry is passed in whole so that a case can break car 0 alone; the others are valid
// heavy cars. A count of 24 gives that entry plus Car 1 to Car 23.
std::string cars_json(int count, const std::string& first = R"({"name": "A", "class": "light"})") {
    std::string text = R"({"cars": [)" + first;
    for (int i = 1; i < count; ++i) text += R"(, {"name": "Car )" + std::to_string(i) + R"(", "class": "heavy"})";
    return text + "]}";
}

TEST_F(CatalogueFile, BrokenFilesGiveOneLineNamingTheFileAndTheFault) {
    struct Case {
        const char* what;
        std::string text;
        const char* fault;
    };
    // Each text has one fault to report, except the line break case: JSON turns its \n into a real
    // newline, and the bad class is there to force an error that quotes the name, which must come
    // out as "A B". The number 1e400 is beyond the range of a double, so the parser itself rejects
    // it.
    const Case cases[] = {
        {"not JSON", "{\"cars\": [", "not valid JSON: parse error at line 1"},
        {"a number too large for the parser", cars_json(24, R"({"name": "A", "class": "light", "mass": 1e400})"),
         "not valid JSON: number overflow"},
        {"a name with a line break", cars_json(24, R"({"name": "A\nB", "class": "boat"})"), "car 0 (A B) needs a class"},
        {"no car list", R"({"trucks": []})", "needs a \"cars\" list"},
        {"too few cars", cars_json(23), "holds 23 cars, the carousel needs 24"},
        {"a car without a name", cars_json(24, R"({"class": "light"})"), "car 0 has no name"},
        {"an unknown class", cars_json(24, R"({"name": "A", "class": "boat"})"), "needs a class of light, heavy, grippy or drifty"},
        {"a number out of range", cars_json(24, R"({"name": "A", "class": "light", "mass": -5})"), "\"mass\" is -5, outside"},
        {"a string for a number", cars_json(24, R"({"name": "A", "class": "light", "grip": "high"})"), "\"grip\" is not a number"},
        {"a gearbox without gears", cars_json(24, R"({"name": "A", "class": "light", "gear_ratios": []})"), "\"gear_ratios\""},
        {"an unknown drive", cars_json(24, R"({"name": "A", "class": "light", "drive": "both"})"), "\"drive\" must be"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string message = error_of(c.text);
        // Searching backwards from position 0 can match only at the very start, so this checks
        // that the message begins with the file's path.
        EXPECT_EQ(message.rfind(file.string() + ": ", 0), 0u) << message;
        EXPECT_NE(message.find(c.fault), std::string::npos) << message;
        EXPECT_EQ(message.find('\n'), std::string::npos) << "one line";
    }
}

TEST_F(CatalogueFile, MissingFileSaysSo) {
    // Clears any leftover of the same name, since the test depends on the path not existing.
    std::filesystem::remove(file);
    try {
        load_car_catalogue(file);
        FAIL() << "no error";
    } catch (const std::runtime_error& e) {
        // Compares the whole message, where the broken file cases look only for a prefix and a
        // fragment.
        EXPECT_EQ(std::string(e.what()), file.string() + ": cannot be read");
    }
}

TEST_F(CatalogueFile, FieldsLeftOutKeepTheirDefaults) {
    const std::vector<CarSpec> cars = load_car_catalogue(write(cars_json(24)));
    ASSERT_EQ(cars.size(), 24u);
    EXPECT_EQ(cars[0].name, "A");
    // Car 0 gives just a name and a class. Comparing with a fresh CarSpec instead of fixed numbers
    // keeps the test valid when a default changes.
    EXPECT_EQ(cars[0].mass, CarSpec{}.mass);
    EXPECT_EQ(cars[0].gear_ratios, CarSpec{}.gear_ratios);
}

}  // namespace
}  // namespace splitrace

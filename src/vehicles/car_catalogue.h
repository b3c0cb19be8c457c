// The game's 24 cars in carousel order (index 0 to 23, the same order under every car holder):
// name, class, paint and the tuning each car's vehicle controller and wheels get. The menu's
// carousel shows names and stats from here; the car factory builds cars from it. Read once from
// assets/cars.json on first use and kept for the run. Main thread only.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "platform/math.h"

namespace splitrace {

inline constexpr int car_count = 24;

struct CarSpec {
    std::string name;          // shown on the carousel
    std::string car_class;     // "light", "heavy", "grippy" or "drifty"
    platform::Vec3 paint{1.0f};  // body colour, RGB in [0, 1]
    float mass = 1200.0f;        // kg
    float top_speed = 200.0f;    // km/h
    float peak_torque = 300.0f;  // N·m at the crank
    float peak_torque_rpm = 4500.0f;
    float redline_rpm = 7000.0f;
    std::vector<float> gear_ratios{3.2f, 2.1f, 1.5f, 1.15f, 0.92f};
    float final_drive = 3.7f;
    std::string drive = "rear";  // "front", "rear" or "all"
    float grip = 1.0f;           // tyre friction coefficient
    float rear_grip = 1.0f;      // rear tyres' sideways grip relative to `grip`; below 1 the tail slides
    float traction_control = 0.5f;  // 0 to 1
    float max_steer_angle = 30.0f;  // degrees
    float brake_torque = 2500.0f;   // N·m per wheel
    float nitro_speed = 600.0f;     // the nitro's NitroSpeed: a push of NitroSpeed × 10 newtons
    // "car" on four wheels, or "bike": a motorbike that balances itself (MotorbikeController).
    std::string body = "car";
    // Who drives a car's wheels: "vehicle", the vehicle controller with its engine and gearbox, or
    // "wheels", the game's own wheel controller with the brake assist (no engine, no gears).
    std::string controller = "vehicle";
};

// Carousel ratings from 1 to 10, for bars or stars.
struct CarRatings {
    int speed;         // from the top speed
    int acceleration;  // from torque per kilogram
    int handling;      // from grip and steering
    int drift;         // how readily the tail steps out
};

// The 24 cars of assets/cars.json. Throws std::runtime_error with one line naming the file and the
// fault if the shipped file is missing or broken.
const std::vector<CarSpec>& car_catalogue();

// Reads a catalogue file: exactly 24 cars, each with a name and a known class; a field left out
// keeps the CarSpec default. Throws std::runtime_error ("<file>: <fault>") on any fault.
std::vector<CarSpec> load_car_catalogue(const std::filesystem::path& file);

// The catalogue's car at `index`, or car 0 for an index outside 0 to 23.
const CarSpec& car_spec(int index);

CarRatings car_ratings(const CarSpec& car);

}  // namespace splitrace

// The settings-store keys: everything the game remembers between launches and hands from the menu
// to a race. Each key is used with one kind only; an absent int reads 0 and an absent string "".
// String flags are compared by exact, case-sensitive equality with one literal.
#pragma once

#include <array>
#include <string_view>

namespace splitrace::platform {
class SettingsStore;
}

namespace splitrace::state {

enum class KeyKind { Int, String };

struct KeyInfo {
    std::string_view name;
    KeyKind kind;
};

namespace keys {
// Race hand-over, written in the menu, read by the race scene.
inline constexpr std::string_view PlayerCount = "PlayerCount";      // string: "1" or "2"
inline constexpr std::string_view SelectedCar = "SelectedCar";      // int: player 1's car index
inline constexpr std::string_view SelectedCarP2 = "SelectedCarP2";  // int: player 2's car index

// Progress.
inline constexpr std::string_view Coins = "Coins";  // int: the shared balance
// string "true": shop car N bought, unlocking carousel index 13 + N. The older shop writes the key's
// own name into car1 and car2 instead; each shop only recognises its own value.
inline constexpr std::string_view car1 = "car1";
inline constexpr std::string_view car2 = "car2";
inline constexpr std::string_view car3 = "car3";
inline constexpr std::string_view car4 = "car4";
inline constexpr std::string_view car5 = "car5";
inline constexpr std::string_view car6 = "car6";
inline constexpr std::string_view car7 = "car7";
inline constexpr std::string_view citymap = "citymap";  // string "true": the city map bought

// Settings.
inline constexpr std::string_view Music = "Music";        // string "Playing" or "Muted"; absent plays
inline constexpr std::string_view Graphics = "Graphics";  // int: quality level 1 to 5; absent is 0
inline constexpr std::string_view Ad = "Ad";              // string "Idle" / "Not Show"; nobody reads it

// The older shop and its car pickers.
inline constexpr std::string_view bugatti = "bugatti";      // string "bugatti" when bought
inline constexpr std::string_view f1 = "f1";                // string "f1" when bought
inline constexpr std::string_view CarBought = "CarBought";  // int: 1 car1, 2 car2, 3 bugatti, 4 f1

// Where a purchase goes when the shared key already holds the other shop's mark, so that neither
// shop's purchase of car1 or car2 erases the other's.
inline constexpr std::string_view ShopCar1 = "ShopCar1";      // string "true": shop car 1 bought
inline constexpr std::string_view ShopCar2 = "ShopCar2";      // string "true": shop car 2 bought
inline constexpr std::string_view LegacyCar1 = "LegacyCar1";  // string "car1": the older shop's car1 bought
inline constexpr std::string_view LegacyCar2 = "LegacyCar2";  // string "car2": the older shop's car2 bought
}  // namespace keys

// String flag values.
namespace values {
inline constexpr std::string_view one_player = "1";
inline constexpr std::string_view two_players = "2";
inline constexpr std::string_view bought = "true";
inline constexpr std::string_view music_playing = "Playing";
inline constexpr std::string_view music_muted = "Muted";
inline constexpr std::string_view ad_idle = "Idle";
inline constexpr std::string_view ad_not_show = "Not Show";
}  // namespace values

// The car-shop key that unlocks shop car `n` (1 to 7), or "" outside that range.
constexpr std::string_view shop_car_key(int n) {
    constexpr std::array<std::string_view, 7> shop = {keys::car1, keys::car2, keys::car3, keys::car4,
                                                      keys::car5, keys::car6, keys::car7};
    return n >= 1 && n <= 7 ? shop[static_cast<std::size_t>(n - 1)] : std::string_view();
}

// The older shop's key for its car `number` (1 car1, 2 car2, 3 bugatti, 4 f1), or "" outside that
// range. A bought car's key holds the key's own name.
constexpr std::string_view legacy_car_key(int number) {
    constexpr std::array<std::string_view, 4> legacy = {keys::car1, keys::car2, keys::bugatti, keys::f1};
    return number >= 1 && number <= 4 ? legacy[static_cast<std::size_t>(number - 1)] : std::string_view();
}

// Ownership as both shops and the carousels read it. "car1" and "car2" carry two conventions; a
// purchase that finds the other shop's mark there is kept under the shop's own extra key instead.
bool shop_car_bought(const platform::SettingsStore& store, int n);          // shop car n, 1 to 7
bool legacy_car_bought(const platform::SettingsStore& store, int number);  // older shop's car 1 to 4
bool city_map_bought(const platform::SettingsStore& store);
// The key a purchase of shop car n writes "true" under: its own key, or its extra key when the other
// shop's mark holds the own one; "" outside 1 to 7.
std::string_view shop_car_mark_key(const platform::SettingsStore& store, int n);
// The key a sale of the older shop's car `number` writes the car's own name under: its own key, or
// its extra key when the coin shop's mark holds the own one; "" outside 1 to 4.
std::string_view legacy_car_mark_key(const platform::SettingsStore& store, int number);

// Every key with its kind, for tools that dump or check a store.
inline constexpr std::array<KeyInfo, 22> all_keys = {{
    {keys::PlayerCount, KeyKind::String}, {keys::SelectedCar, KeyKind::Int},
    {keys::SelectedCarP2, KeyKind::Int},  {keys::Coins, KeyKind::Int},
    {keys::car1, KeyKind::String},        {keys::car2, KeyKind::String},
    {keys::car3, KeyKind::String},        {keys::car4, KeyKind::String},
    {keys::car5, KeyKind::String},        {keys::car6, KeyKind::String},
    {keys::car7, KeyKind::String},        {keys::citymap, KeyKind::String},
    {keys::Music, KeyKind::String},       {keys::Graphics, KeyKind::Int},
    {keys::Ad, KeyKind::String},          {keys::bugatti, KeyKind::String},
    {keys::f1, KeyKind::String},          {keys::CarBought, KeyKind::Int},
    {keys::ShopCar1, KeyKind::String},    {keys::ShopCar2, KeyKind::String},
    {keys::LegacyCar1, KeyKind::String},  {keys::LegacyCar2, KeyKind::String},
}};

}  // namespace splitrace::state

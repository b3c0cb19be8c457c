/*
 * Reads the promotable cars once from cars.json, then on each draw asks the ad service what is
 * showing and paints one card for each place that layouts() returns. A card is composed upright in
 * an ImGui window and its vertices are turned at the end, while laid_out_pointer maps the pointer
 * back through the same layouts, so picture and pointer agree. A press on a close button only
 * travels back as a return value.
 */
#include "device/advert_card.h"

#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "device/upright_layout.h"
#include "platform/ad_service.h"
#include "platform/assets.h"
#include "platform/json_text.h"
#include "platform/renderer.h"
#include "platform/text_file.h"

namespace splitrace::device {

namespace {

// The shop sells the cars at these places of the car list (its car1 to car7); every other car can
// be raced from the start. The window module does not link the game, so the carousel's own range
// is repeated here.
constexpr int first_shop_car = 14, last_shop_car = 20;

}  // namespace

AdvertCard::AdvertCard() {
    // Read as the car list's own reader reads it: a regular file of a bounded size, not too deep.
    const std::optional<std::string> text = platform::read_text_file(platform::assets_dir() / "cars.json");
    nlohmann::json doc;
    // A missing file or a parse complaint leaves the document null, so the object test below fails
    // and nothing half-read is used.
    if (!text || !platform::parse_json(*text, doc).empty()) doc = nullptr;
    if (doc.is_object() && doc.contains("cars") && doc["cars"].is_array()) {
        int index = 0;
        for (const auto& car : doc["cars"]) {
            const bool shop = index >= first_shop_car && index <= last_shop_car;
            // Advanced before the checks that skip an entry, so a malformed car still takes up its
            // place and the shop range stays aligned for the cars after it.
            ++index;
            if (!car.is_object() || !car.contains("name") || !car["name"].is_string()) continue;
            Promoted p{car["name"].get<std::string>(), car.value("class", std::string()), {0.9f, 0.3f, 0.2f}, shop};
            // Paint is taken only as a list of three; a channel that is not a number keeps the
            // default red's value for that channel.
            if (car.contains("paint") && car["paint"].is_array() && car["paint"].size() == 3)
                for (int i = 0; i < 3; ++i)
                    if (car["paint"][i].is_number()) p.paint[i] = car["paint"][i].get<float>();
            cars_.push_back(std::move(p));
        }
    }
    // A broken car list still shows a card: the game itself is the promotion.
    if (cars_.empty()) cars_.push_back({"Splitrace", "", {0.9f, 0.3f, 0.2f}});
}

std::vector<platform::CanvasTransform> AdvertCard::layouts(const platform::FrameView& frame) {
    const bool across = std::any_of(frame.cameras.begin(), frame.cameras.end(), [](const platform::CameraView& c) {
        return c.canvas.rotation == platform::CanvasRotation::UpsideDown;
    });
    if (!across) return {platform::CanvasTransform{}};
    std::vector<platform::CanvasTransform> halves;
    for (const platform::CameraView& camera : frame.cameras) {
        const platform::CanvasTransform& t = camera.canvas;
        // Cameras that share both viewport and turn count once, otherwise a second card would be
        // drawn over the first.
        const bool known = std::any_of(halves.begin(), halves.end(), [&](const platform::CanvasTransform& h) {
            return h.viewport_min == t.viewport_min && h.viewport_max == t.viewport_max && h.rotation == t.rotation;
        });
        if (!known) halves.push_back(t);
    }
    return halves;
}

// A pointer outside every card comes back unchanged.
platform::Vec2 AdvertCard::laid_out_pointer(const platform::FrameView& frame, platform::Vec2 pointer) {
    // The last layout over the pointer is the one drawn on top.
    platform::Vec2 at = pointer;
    for (const platform::CanvasTransform& where : layouts(frame)) {
        const UprightLayout layout(where, frame.screen_size);
        if (layout.contains(pointer)) at = layout.laid_out(pointer);
    }
    return at;
}

// Returns true when a close button was pressed on any of the cards. Picking the car takes a
// remainder by the size of the list, which the constructor's fallback entry keeps from being zero.
bool AdvertCard::draw(const platform::AdService& ads, const platform::FrameView& frame) {
    const platform::AdService::Showing showing = ads.showing();
    if (!showing.advert) return false;
    // One car per advert, the same for its whole showing.
    const Promoted& car = cars_[reinterpret_cast<std::uintptr_t>(showing.advert) / 64 % cars_.size()];
    const std::vector<platform::CanvasTransform> where = layouts(frame);
    bool close = false;
    // The |= does not short-circuit, so the remaining cards are still drawn in the frame where one
    // of them is closed.
    for (std::size_t i = 0; i < where.size(); ++i)
        close |= draw_card(car, showing.seconds_left, showing.closable, where[i], frame.screen_size, i);
    return close;
}

bool AdvertCard::draw_card(const Promoted& car, float seconds_left, bool closable, const platform::CanvasTransform& where,
                           platform::Vec2 screen_size, std::size_t index) const {
    // Laid out upright over its viewport; a turned one has its vertices turned afterwards.
    const UprightLayout layout(where, screen_size);
    const platform::Vec2 top_left = layout.top_left(), bottom_right = layout.bottom_right();
    const float x0 = top_left.x, y0 = top_left.y;
    const float width = bottom_right.x - top_left.x, height = bottom_right.y - top_left.y;
    // Leaves before the style push and Begin, so the matching End and PopStyleVar are not owed.
    if (width < 1.0f || height < 1.0f) return false;
    ImGui::SetNextWindowPos(ImVec2(x0, y0));
    ImGui::SetNextWindowSize(ImVec2(width, height));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
    // The index gives each half a window of its own; under one name ImGui would append both cards
    // to the same window.
    ImGui::Begin(("##advert" + std::to_string(index)).c_str(), nullptr,
                 ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings |
                     ImGuiWindowFlags_NoNav | ImGuiWindowFlags_NoBackground);
    ImDrawList& list = *ImGui::GetWindowDrawList();
    // Marks where this card's vertices begin, so that the turn at the end moves nothing drawn
    // earlier into the list.
    const int first_vertex = list.VtxBuffer.Size;
    const ImU32 paint = ImGui::ColorConvertFloat4ToU32(ImVec4(car.paint[0], car.paint[1], car.paint[2], 1.0f));
    // Corners run clockwise from the top left, so the card is dark along the top and fades to the
    // car's paint at the bottom.
    list.AddRectFilledMultiColor(ImVec2(x0, y0), ImVec2(x0 + width, y0 + height), IM_COL32(20, 24, 40, 255),
                                 IM_COL32(20, 24, 40, 255), paint, paint);
    // Text and car scale with the shorter side, so they keep their proportions in a half screen:
    // at 1080 by 2400 a unit is 54 pixels and the car's name is about 140 high.
    const float unit = std::min(width, height) / 20.0f;
    ImFont* font = ImGui::GetFont();
    const auto centred = [&](const std::string& text, float size, float y, ImU32 colour) {
        const ImVec2 extent = font->CalcTextSizeA(size, FLT_MAX, 0.0f, text.c_str());
        list.AddText(font, size, ImVec2(x0 + (width - extent.x) / 2, y0 + y), colour, text.c_str());
    };
    centred(car.sold_in_shop ? "NEW IN THE SHOP" : "FREE TO RACE", unit * 1.1f, height * 0.18f, IM_COL32(255, 210, 80, 255));
    centred(car.name, unit * 2.6f, height * 0.28f, IM_COL32(255, 255, 255, 255));
    if (!car.kind.empty())
        centred("a " + car.kind + (car.sold_in_shop ? " car for your garage" : " car, yours on the carousel now"), unit * 0.9f,
                height * 0.28f + unit * 3.2f, IM_COL32(230, 230, 230, 255));
    // A stylised car: body, cabin and wheels, in its paint.
    const ImVec2 c(x0 + width / 2, y0 + height * 0.7f);
    // The body is 4.4 s wide, about 10.6 units, so it takes a little over half of the shorter
    // side. Screen y grows downwards, so the cabin's negative offsets put it above the body.
    const float s = unit * 2.4f;
    list.AddRectFilled(ImVec2(c.x - 2.2f * s, c.y - 0.3f * s), ImVec2(c.x + 2.2f * s, c.y + 0.5f * s), paint, 0.25f * s);
    list.AddRectFilled(ImVec2(c.x - 1.1f * s, c.y - 0.95f * s), ImVec2(c.x + 1.0f * s, c.y - 0.25f * s), paint, 0.3f * s);
    list.AddRectFilled(ImVec2(c.x - 0.95f * s, c.y - 0.85f * s), ImVec2(c.x + 0.85f * s, c.y - 0.35f * s), IM_COL32(40, 50, 70, 230), 0.2f * s);
    for (float x : {-1.4f, 1.4f}) {
        list.AddCircleFilled(ImVec2(c.x + x * s, c.y + 0.5f * s), 0.42f * s, IM_COL32(20, 20, 20, 255));
        list.AddCircleFilled(ImVec2(c.x + x * s, c.y + 0.5f * s), 0.2f * s, IM_COL32(190, 190, 190, 255));
    }
    char countdown[48];
    // Rounded up, so 4.2 seconds left reads 5 and the count reaches 0 only when no time is left.
    std::snprintf(countdown, sizeof countdown, "Ad  %d", int(std::ceil(seconds_left)));
    const float small = unit * 0.9f;
    list.AddText(font, small, ImVec2(x0 + unit * 0.6f, y0 + unit * 0.6f), IM_COL32(255, 255, 255, 220), countdown);
    bool close = false;
    if (closable) {
        // The window scale multiplies the font's own size, so dividing by that size gives the
        // button's label the same height as the countdown.
        ImGui::SetWindowFontScale(small / font->FontSize);
        ImGui::SetCursorScreenPos(ImVec2(x0 + width - unit * 7.5f, y0 + unit * 0.4f));
        close = ImGui::Button("Close (no reward)", ImVec2(unit * 7.0f, unit * 1.8f));
        ImGui::SetWindowFontScale(1.0f);
    }
    // Has to follow the last thing drawn, the button included, or that part would stay upright
    // while the rest of the card turns.
    layout.turn(list, first_vertex);
    ImGui::End();
    ImGui::PopStyleVar();
    return close;
}

}  // namespace splitrace::device

#include "device/advert_card.h"

#include <imgui.h>

#include <cmath>
#include <cstdio>
#include <fstream>

#include <nlohmann/json.hpp>

#include "platform/ad_service.h"
#include "platform/assets.h"

namespace splitrace::device {

AdvertCard::AdvertCard() {
    std::ifstream in(platform::assets_dir() / "cars.json");
    const nlohmann::json doc = nlohmann::json::parse(in, nullptr, false);
    if (doc.is_object() && doc.contains("cars") && doc["cars"].is_array()) {
        for (const auto& car : doc["cars"]) {
            if (!car.is_object() || !car.contains("name") || !car["name"].is_string()) continue;
            Promoted p{car["name"].get<std::string>(), car.value("class", std::string()), {0.9f, 0.3f, 0.2f}};
            if (car.contains("paint") && car["paint"].is_array() && car["paint"].size() == 3)
                for (int i = 0; i < 3; ++i)
                    if (car["paint"][i].is_number()) p.paint[i] = car["paint"][i].get<float>();
            cars_.push_back(std::move(p));
        }
    }
    // A broken car list still shows a card: the game itself is the promotion.
    if (cars_.empty()) cars_.push_back({"Splitrace", "", {0.9f, 0.3f, 0.2f}});
}

bool AdvertCard::draw(const platform::AdService& ads, float width, float height) {
    const platform::AdService::Showing showing = ads.showing();
    if (!showing.advert) return false;
    // One car per advert, the same for its whole showing.
    const Promoted& car = cars_[reinterpret_cast<std::uintptr_t>(showing.advert) / 64 % cars_.size()];
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(ImVec2(width, height));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
    ImGui::Begin("##advert", nullptr,
                 ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings |
                     ImGuiWindowFlags_NoNav | ImGuiWindowFlags_NoBackground);
    ImDrawList& list = *ImGui::GetWindowDrawList();
    const ImU32 paint = ImGui::ColorConvertFloat4ToU32(ImVec4(car.paint[0], car.paint[1], car.paint[2], 1.0f));
    list.AddRectFilledMultiColor(ImVec2(0, 0), ImVec2(width, height), IM_COL32(20, 24, 40, 255), IM_COL32(20, 24, 40, 255),
                                 paint, paint);
    const float unit = std::min(width, height) / 20.0f;
    ImFont* font = ImGui::GetFont();
    const auto centred = [&](const std::string& text, float size, float y, ImU32 colour) {
        const ImVec2 extent = font->CalcTextSizeA(size, FLT_MAX, 0.0f, text.c_str());
        list.AddText(font, size, ImVec2((width - extent.x) / 2, y), colour, text.c_str());
    };
    centred("NEW IN THE SHOP", unit * 1.1f, height * 0.18f, IM_COL32(255, 210, 80, 255));
    centred(car.name, unit * 2.6f, height * 0.28f, IM_COL32(255, 255, 255, 255));
    if (!car.kind.empty()) centred("a " + car.kind + " car for your garage", unit * 0.9f, height * 0.28f + unit * 3.2f, IM_COL32(230, 230, 230, 255));
    // A stylised car: body, cabin and wheels, in its paint.
    const ImVec2 c(width / 2, height * 0.7f);
    const float s = unit * 2.4f;
    list.AddRectFilled(ImVec2(c.x - 2.2f * s, c.y - 0.3f * s), ImVec2(c.x + 2.2f * s, c.y + 0.5f * s), paint, 0.25f * s);
    list.AddRectFilled(ImVec2(c.x - 1.1f * s, c.y - 0.95f * s), ImVec2(c.x + 1.0f * s, c.y - 0.25f * s), paint, 0.3f * s);
    list.AddRectFilled(ImVec2(c.x - 0.95f * s, c.y - 0.85f * s), ImVec2(c.x + 0.85f * s, c.y - 0.35f * s), IM_COL32(40, 50, 70, 230), 0.2f * s);
    for (float x : {-1.4f, 1.4f}) {
        list.AddCircleFilled(ImVec2(c.x + x * s, c.y + 0.5f * s), 0.42f * s, IM_COL32(20, 20, 20, 255));
        list.AddCircleFilled(ImVec2(c.x + x * s, c.y + 0.5f * s), 0.2f * s, IM_COL32(190, 190, 190, 255));
    }
    char countdown[48];
    std::snprintf(countdown, sizeof countdown, "Ad  %d", int(std::ceil(showing.seconds_left)));
    const float small = unit * 0.9f;
    list.AddText(font, small, ImVec2(unit * 0.6f, unit * 0.6f), IM_COL32(255, 255, 255, 220), countdown);
    bool close = false;
    if (showing.closable) {
        ImGui::SetWindowFontScale(small / font->FontSize);
        ImGui::SetCursorScreenPos(ImVec2(width - unit * 7.5f, unit * 0.4f));
        close = ImGui::Button("Close (no reward)", ImVec2(unit * 7.0f, unit * 1.8f));
        ImGui::SetWindowFontScale(1.0f);
    }
    ImGui::End();
    ImGui::PopStyleVar();
    return close;
}

}  // namespace splitrace::device

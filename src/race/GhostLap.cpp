/*
 * Collects a lap's poses in a list, replays them by interpolation, and turns the list into text
 * and back. A recording runs in order: clear, then record for the steps from 0 up to but not
 * including the lap's length, then finish, which adds the end pose and checks the count. at_step
 * and encode read the finished list. encode and decode handle the same fields in the same byte
 * order, so a change to one needs the matching change in the other and a new version number.
 */
#include "race/GhostLap.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

namespace splitrace::race {

namespace {

using platform::Quat;
using platform::Vec3;

constexpr char magic[4] = {'S', 'R', 'G', 'H'};
// The terms follow the order encode writes: magic, version, car, sample_steps, lap_steps, sample
// count, track hash, lowest corner, scale. They total 44 bytes, and decode checks the length of
// the data against that sum.
constexpr std::size_t header_size = 4 + 1 + 1 + 2 + 4 + 4 + 4 + 12 + 12;
constexpr std::size_t sample_size = 10;  // three 16-bit positions and a 32-bit rotation
constexpr std::size_t checksum_size = 4;
constexpr float rotation_range = 0.70710678f;  // the three smaller components of a unit quaternion lie within ±1/√2
constexpr float rotation_steps = 1023.0f;      // 10 bits each

// The multiplication wraps at 32 bits, as unsigned arithmetic does. Stored ghosts carry this hash
// for both track and checksum, so a different result here makes decode refuse them.
std::uint32_t fnv1a(const unsigned char* data, std::size_t size) {
    std::uint32_t h = 2166136261u;
    for (std::size_t i = 0; i < size; ++i) {
        h ^= data[i];
        h *= 16777619u;
    }
    return h;
}

std::uint32_t fnv1a(std::string_view text) { return fnv1a(reinterpret_cast<const unsigned char*>(text.data()), text.size()); }

struct Writer {
    std::string bytes;
    void u8(unsigned v) { bytes.push_back(char(v & 0xffu)); }
    // Low byte first whatever the machine's own order: 0x1234 goes out as 0x34, then 0x12.
    void u16(unsigned v) { u8(v), u8(v >> 8); }
    void u32(std::uint32_t v) { u16(v & 0xffffu), u16(v >> 16); }
    void f32(float f) {
        std::uint32_t v;
        std::memcpy(&v, &f, sizeof v);
        u32(v);
    }
};

// Checks no bounds, so decode must compare sizes before it reads.
struct Reader {
    const unsigned char* at;
    unsigned u8() { return *at++; }
    // The low byte has its own statement because the operands of | have no fixed order of
    // evaluation and both reads move the pointer.
    unsigned u16() { const unsigned lo = u8(); return lo | (u8() << 8); }
    std::uint32_t u32() { const std::uint32_t lo = u16(); return lo | (std::uint32_t(u16()) << 16); }
    float f32() {
        const std::uint32_t v = u32();
        float f;
        std::memcpy(&f, &v, sizeof f);
        return f;
    }
};

constexpr char base64_alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

std::string to_base64(const std::string& bytes) {
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        const std::size_t n = std::min<std::size_t>(3, bytes.size() - i);
        std::uint32_t v = 0;
        for (std::size_t k = 0; k < 3; ++k) v = (v << 8) | (k < n ? static_cast<unsigned char>(bytes[i + k]) : 0u);
        // A group of n bytes gives n + 1 characters and padding for the rest: the single byte 0x4D
        // makes v 0x4D0000 and the text "TQ==".
        for (std::size_t k = 0; k < 4; ++k) out.push_back(k <= n ? base64_alphabet[(v >> (18 - 6 * k)) & 63u] : '=');
    }
    return out;
}

std::optional<std::string> from_base64(std::string_view text) {
    if (text.size() % 4 != 0) return std::nullopt;
    std::array<int, 256> value;
    value.fill(-1);
    for (int i = 0; i < 64; ++i) value[static_cast<unsigned char>(base64_alphabet[i])] = i;
    std::string out;
    out.reserve(text.size() / 4 * 3);
    for (std::size_t i = 0; i < text.size(); i += 4) {
        std::uint32_t v = 0;
        int padding = 0;
        for (std::size_t k = 0; k < 4; ++k) {
            const char c = text[i + k];
            // Padding only at the very end, at most two.
            if (c == '=' && i + 4 == text.size() && k >= 2) {
                ++padding;
                v <<= 6;
                continue;
            }
            const int d = value[static_cast<unsigned char>(c)];
            // Refuses characters outside the alphabet, a '=' too early, and data after padding, as
            // in "TQ=Q".
            if (d < 0 || padding > 0) return std::nullopt;
            v = (v << 6) | std::uint32_t(d);
        }
        for (int k = 0; k < 3 - padding; ++k) out.push_back(char((v >> (16 - 8 * k)) & 0xffu));
    }
    return out;
}

// The top two bits name the dropped component; the other three follow in x, y, z, w order at bits
// 20, 10 and 0. For the identity, w is dropped and each zero becomes 0.5 * 1023 = 511.5, rounded
// to 512, so the result is 0xE0080200 and each zero comes back as about 0.0007.
std::uint32_t pack_rotation(Quat q) {
    q = glm::normalize(q);
    std::array<float, 4> c = {q.x, q.y, q.z, q.w};
    int largest = 0;
    for (int i = 1; i < 4; ++i)
        if (std::abs(c[std::size_t(i)]) > std::abs(c[std::size_t(largest)])) largest = i;
    // q and -q turn alike: keep the one whose largest component is positive, so it need not be sent.
    const float sign = c[std::size_t(largest)] < 0.0f ? -1.0f : 1.0f;
    std::uint32_t packed = std::uint32_t(largest) << 30;
    int shift = 20;
    for (int i = 0; i < 4; ++i) {
        if (i == largest) continue;
        const float unit = std::clamp((sign * c[std::size_t(i)] / rotation_range + 1.0f) / 2.0f, 0.0f, 1.0f);
        packed |= std::uint32_t(std::lround(unit * rotation_steps)) << shift;
        shift -= 10;
    }
    return packed;
}

Quat unpack_rotation(std::uint32_t packed) {
    const int largest = int(packed >> 30);
    std::array<float, 4> c{};
    float sum = 0.0f;
    int shift = 20;
    for (int i = 0; i < 4; ++i) {
        if (i == largest) continue;
        const float unit = float((packed >> shift) & 1023u) / rotation_steps;
        c[std::size_t(i)] = (unit * 2.0f - 1.0f) * rotation_range;
        sum += c[std::size_t(i)] * c[std::size_t(i)];
        shift -= 10;
    }
    // The squares of a unit quaternion sum to 1, which gives back the dropped component. Rounding,
    // or arbitrary bits, can push the sum past 1, hence the floor at zero before the root.
    c[std::size_t(largest)] = std::sqrt(std::max(0.0f, 1.0f - sum));
    return glm::normalize(Quat(c[3], c[0], c[1], c[2]));
}

// Samples a lap of `lap_steps` needs at `sample_steps` apart: the grid's, then the end.
std::size_t samples_for(int lap_steps, int sample_steps) {
    // Rounds the division up: a lap of 10 steps sampled every 4 needs 4 samples, at steps 0, 4, 8
    // and 10.
    return std::size_t((lap_steps + sample_steps - 1) / sample_steps) + 1;
}

}  // namespace

void GhostLap::clear() {
    // Keeps the list's capacity, so a reserved lap can be recorded again without allocating. The
    // spacing must return to 1 because thinning may have doubled it.
    samples.clear();
    lap_steps = 0;
    sample_steps = 1;
}

void GhostLap::record(int step, const GhostPose& pose) {
    if (step < 0 || step % sample_steps != 0) return;
    if (samples.size() >= max_samples) {
        // Every other sample, twice as far apart: a long lap stays within the same room.
        std::size_t kept = 0;
        // Sample i moves to i / 2, so it still matches its step once the spacing doubles. At step
        // 1024 with spacing 1, 512 samples remain and the new pose becomes number 512.
        for (std::size_t i = 0; i < samples.size(); i += 2) samples[kept++] = samples[i];
        samples.resize(kept);
        sample_steps *= 2;
        if (step % sample_steps != 0) return;
    }
    // Adds a pose only as the next one in sequence: a repeated step is dropped, and after a gap
    // nothing more fits, which finish then detects.
    if (samples.size() == std::size_t(step / sample_steps)) samples.push_back(pose);
}

void GhostLap::finish(int steps, const GhostPose& pose) {
    lap_steps = steps;
    // A lap whose recording missed a sample (it began late) is no ghost.
    if (steps <= 0 || samples.size() + 1 != samples_for(steps, sample_steps)) {
        samples.clear();
        return;
    }
    // May bring the list to max_samples + 1, the extra place that reserve allows for.
    samples.push_back(pose);
}

GhostPose GhostLap::at_step(float step) const {
    if (samples.empty()) return {};
    const float clamped = std::clamp(step, 0.0f, float(lap_steps));
    const std::size_t i = std::min(std::size_t(clamped / float(sample_steps)), samples.size() - 1);
    if (i + 1 >= samples.size()) return samples.back();
    const float from = float(i) * float(sample_steps);
    // The last interval can be shorter than the others: in a 10-step lap sampled every 4, step 9
    // lies between 8 and 10, so t is 0.5.
    const float to = std::min(float(i + 1) * float(sample_steps), float(lap_steps));
    const float t = to > from ? (clamped - from) / (to - from) : 1.0f;
    return {platform::lerp(samples[i].position, samples[i + 1].position, t),
            platform::slerp(samples[i].rotation, samples[i + 1].rotation, t)};
}

std::string GhostLap::encode(std::string_view track) const {
    if (empty()) return {};
    Vec3 lo = samples.front().position, hi = lo;
    for (const GhostPose& s : samples) lo = glm::min(lo, s.position), hi = glm::max(hi, s.position);
    // The floor keeps an axis without movement from giving a zero scale, which would divide by
    // zero below and be refused by decode.
    const Vec3 scale = glm::max((hi - lo) / 65535.0f, Vec3(1.0e-4f));

    Writer w;
    w.bytes.reserve(header_size + samples.size() * sample_size + checksum_size);
    for (char c : magic) w.u8(unsigned(c));
    w.u8(version);
    w.u8(unsigned(std::clamp(car, 0, 255)));
    w.u16(unsigned(sample_steps));
    w.u32(std::uint32_t(lap_steps));
    w.u32(std::uint32_t(samples.size()));
    w.u32(fnv1a(track));
    for (int a = 0; a < 3; ++a) w.f32(lo[a]);
    for (int a = 0; a < 3; ++a) w.f32(scale[a]);
    for (const GhostPose& s : samples) {
        for (int a = 0; a < 3; ++a)
            w.u16(unsigned(std::clamp(std::lround((s.position[a] - lo[a]) / scale[a]), 0L, 65535L)));
        w.u32(pack_rotation(s.rotation));
    }
    w.u32(fnv1a(reinterpret_cast<const unsigned char*>(w.bytes.data()), w.bytes.size()));
    return to_base64(w.bytes);
}

std::optional<GhostLap> GhostLap::decode(std::string_view text, std::string_view track, std::string* why) {
    const auto fail = [why](const char* reason) -> std::optional<GhostLap> {
        if (why) *why = reason;
        return std::nullopt;
    };
    if (text.size() > max_text_size) return fail("larger than any ghost");
    const std::optional<std::string> bytes = from_base64(text);
    if (!bytes || bytes->size() < header_size + checksum_size || std::memcmp(bytes->data(), magic, 4) != 0)
        return fail("not a ghost");
    const auto* data = reinterpret_cast<const unsigned char*>(bytes->data());
    Reader r{data + 4};
    // Checked before the lengths and checksum, so that a ghost with another layout is reported as
    // another version and not as damaged.
    if (r.u8() != version) return fail("a ghost of another version");
    GhostLap lap;
    lap.car = int(r.u8());
    lap.sample_steps = int(r.u16());
    const std::uint32_t lap_steps = r.u32();
    const std::uint32_t count = r.u32();
    const std::uint32_t track_hash = r.u32();
    if (bytes->size() != header_size + std::size_t(count) * sample_size + checksum_size) return fail("cut short or damaged");
    const std::size_t body = bytes->size() - checksum_size;
    Reader tail{data + body};
    if (tail.u32() != fnv1a(data, body)) return fail("damaged");
    if (track_hash != fnv1a(track)) return fail("a ghost of another track");
    // The order matters: a zero spacing is caught before samples_for divides by it, and the limit
    // on lap_steps keeps its int sum from overflowing. The count is settled before the list is
    // resized to it.
    if (lap.sample_steps < 1 || lap_steps < 1 || lap_steps > (1u << 30) || count > max_samples + 1 ||
        count != samples_for(int(lap_steps), lap.sample_steps))
        return fail("its samples do not fit its lap");
    lap.lap_steps = int(lap_steps);
    Vec3 lo, scale;
    for (int a = 0; a < 3; ++a) lo[a] = r.f32();
    for (int a = 0; a < 3; ++a) scale[a] = r.f32();
    for (int a = 0; a < 3; ++a)
        if (!std::isfinite(lo[a]) || !std::isfinite(scale[a]) || scale[a] <= 0.0f || std::abs(lo[a]) > 1.0e6f ||
            scale[a] > 1.0f)
            return fail("its bounds are out of range");
    lap.samples.resize(count);
    for (GhostPose& s : lap.samples) {
        for (int a = 0; a < 3; ++a) s.position[a] = lo[a] + float(r.u16()) * scale[a];
        s.rotation = unpack_rotation(r.u32());
    }
    return lap;
}

}  // namespace splitrace::race

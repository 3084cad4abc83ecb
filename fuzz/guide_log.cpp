// PHD2 guide logs: whatever the bytes, the log read is consistent with itself. Every frame
// belongs to a section that was read, the sections' frame counts add up to the frames, the
// frames of a section come together and in section order, no frame number repeats within a
// section, and every number is finite. Both axis choices find the same sections.
#include "fuzz_check.h"
#include "phd2_guide_log.h"

#include <cmath>
#include <cstdint>
#include <set>
#include <string>
#include <utility>

using namespace velmora;

namespace {

void checkConsistent(const GuideLog &log, std::string_view text)
{
    long counted = 0;
    for (const GuideLogSection &section : log.sections) {
        FUZZ_CHECK(section.frames >= 0 && section.drops >= 0, text);
        FUZZ_CHECK(!section.pixelScale || (std::isfinite(*section.pixelScale) && *section.pixelScale > 0), text);
        counted += section.frames;
    }
    FUZZ_CHECK(counted == long(log.frames.size()), text);

    int previousSection = 1;
    std::set<std::pair<int, long>> seen;
    for (const GuideLogFrame &frame : log.frames) {
        FUZZ_CHECK(frame.section >= previousSection && frame.section <= int(log.sections.size()), text);
        previousSection = frame.section;
        FUZZ_CHECK(std::isfinite(frame.seconds) && std::isfinite(frame.x) && std::isfinite(frame.y), text);
        seen.insert({frame.section, frame.frame});
    }
    FUZZ_CHECK(seen.size() == log.frames.size(), text);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char *>(data), size);
    const auto camera = parseGuideLog(text, GuideLogAxes::Camera);
    const auto raDec = parseGuideLog(text, GuideLogAxes::RaDec);
    FUZZ_CHECK(camera.index() == raDec.index(), text);
    if (const auto *error = std::get_if<GuideLogError>(&camera)) {
        FUZZ_CHECK(!error->message.empty(), text);
        return 0;
    }
    const GuideLog &a = std::get<GuideLog>(camera), &b = std::get<GuideLog>(raDec);
    checkConsistent(a, text);
    checkConsistent(b, text);
    FUZZ_CHECK(a.version == b.version && a.sections.size() == b.sections.size(), text);
    for (std::size_t k = 0; k < a.sections.size(); ++k)
        FUZZ_CHECK(a.sections[k].begins == b.sections[k].begins, text);
    return 0;
}

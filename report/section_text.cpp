/*
 * Formats the figures of guiding sections and nights as plain text and as JSON, for a single log
 * and for a season. Small helpers format a number, a duration, an axis or an event; the functions
 * for nights and seasons join their results into one string. FigureNames supplies the axis labels,
 * JSON keys and unit, so the same code serves both kinds of axes and both units. Nothing is
 * written to a stream here: the caller gets strings. A stretch without usable frames has no
 * meaningful figures, so it shows as a sentence, a dash or a JSON null instead of zeros.
 */
#include "section_text.h"

#include "report_json.h"
#include "numbers.h"

#include <cmath>
#include <cstdio>

namespace velmora {

namespace {

// Text that fills or exceeds the width still gets one space, so neighbouring columns never run
// together. "RA" at width 10 gets eight spaces; a text of 12 characters gets one and pushes the
// rest of its row to the right.
std::string padded(std::string text, std::size_t width)
{
    text.append(text.size() < width ? width - text.size() : 1, ' ');
    return text;
}

// Any count but 1 takes the plural, so zero gives "0 frames".
std::string plural(long n, const char *one, const char *many)
{
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

/// The rows of figures for both axes of a stretch.
void appendFigures(std::string &out, const AxisFigures &a, const AxisFigures &b, const FigureNames &names)
{
    // The frame count of the first axis stands for both, as a frame gives a value for each.
    if (a.frames == 0) {
        out += "  no frames with numbers\n";
        return;
    }
    // The second value is padded only when a note follows it, so a row without one has no trailing
    // spaces.
    const auto row = [&](const std::string &label, const std::string &va, const std::string &vb,
                         const std::string &note = {}) {
        out += "  " + padded(label, 30) + padded(va, 10) + (note.empty() ? vb : padded(vb, 10) + note) + "\n";
    };
    row("", names.a, names.b);
    row("rms about zero", fourPlaces(a.rms()), fourPlaces(b.rms()), "(as this monitor shows it)");
    row("standard deviation", fourPlaces(a.deviation()), fourPlaces(b.deviation()), "(about the mean, as PHD2 shows its RMS)");
    row("+Peak", threePlaces(a.peakPlus), threePlaces(b.peakPlus));
    row("-Peak", threePlaces(a.peakMinus), threePlaces(b.peakMinus));
    row("+Step", threePlaces(a.stepPlus), threePlaces(b.stepPlus));
    row("-Step", threePlaces(a.stepMinus), threePlaces(b.stepMinus));
    // The limit in the label comes from names.levels, so the label follows whatever levels the
    // names carry.
    row("beyond " + plainNumberText(names.levels.rms) + " (rms alert)", percentText(a.sharePastRms()),
        percentText(b.sharePastRms()), "of frames");
    row("step beyond " + plainNumberText(names.levels.step) + " (step alert)", percentText(a.sharePastStep()),
        percentText(b.sharePastStep()), "of frames");
}

std::string eventJson(const GuideEvent &e)
{
    // Indexed by the enum's value, so the order must match GuideEvent::Kind; a new kind needs its
    // name at the same position.
    static const char *const kinds[] = {"star_lost",        "paused",          "resumed",         "dither",
                                        "settling_started", "settling_done",   "settling_failed", "calibration"};
    std::string out = "{\"time\": " + jsonString(logDateTime(e.at)) + ", \"kind\": \"" + kinds[int(e.kind)]
                      + "\", \"text\": " + jsonString(eventText(e));
    // Only a lost star has a length, so the frame count and end time are written for no other
    // kind.
    if (e.kind == GuideEvent::Kind::StarLost)
        out += ", \"frames\": " + std::to_string(e.frames) + ", \"until\": " + jsonString(logDateTime(e.until));
    return out + "}";
}

std::string sectionJson(const SectionFigures &s, const FigureNames &names)
{
    std::string out = "{\"section\": " + std::to_string(s.number) + ", \"start\": " + jsonString(logDateTime(s.start))
                      + ", \"end\": " + jsonString(logDateTime(s.end)) + ", \"seconds\": " + jsonNumber(s.seconds())
                      + ", \"frames\": " + std::to_string(s.frames) + ", \"dropped\": " + std::to_string(s.drops)
                      + ", \"pixel_scale\": " + (s.pixelScale ? jsonNumber(*s.pixelScale) : std::string("null"))
                      + ", \"left_out\": " + (s.leftOut ? "true" : "false");
    // An axis without frames becomes null, which a reader of the JSON can tell from a true error
    // of zero.
    const bool any = s.a.frames > 0;
    out += ", \"" + names.keyA + "\": " + (any ? axisJson(s.a) : std::string("null"));
    out += ", \"" + names.keyB + "\": " + (any ? axisJson(s.b) : std::string("null"));
    out += ", \"events\": [";
    for (std::size_t k = 0; k < s.events.size(); ++k)
        out += (k ? ", " : "") + eventJson(s.events[k]);
    // States how many events were counted but not kept, so a reader knows that the list may be
    // shorter than the night was.
    out += "], \"events_not_listed\": " + std::to_string(s.eventsNotKept) + "}";
    return out;
}

// Counts events and not frames: one loss that lasts 12 frames adds 1, since the comparison yields
// 0 or 1.
long starLostEvents(const NightFigures &night)
{
    long n = 0;
    for (const SectionFigures &s : night.sections)
        for (const GuideEvent &e : s.events)
            n += e.kind == GuideEvent::Kind::StarLost;
    return n;
}

} // namespace

// Only RaDec sets names here; for other axes the defaults of FigureNames stand. The labels are for
// people, while the lower-case keys become member names in the JSON.
FigureNames FigureNames::of(GuideLogAxes axes, bool arcseconds)
{
    FigureNames names;
    if (axes == GuideLogAxes::RaDec) {
        names.a = "RA";
        names.b = "Dec";
        names.keyA = "ra";
        names.keyB = "dec";
    }
    names.unit = arcseconds ? "arcseconds" : "pixels";
    return names;
}

std::string fourPlaces(double v) { return patternFormat(v, "#.####"); }

std::string threePlaces(double v)
{
    // A value that fits is narrowed to float before it is formatted, and one beyond that range
    // stays a double so that it does not overflow. axisJson treats peaks and steps the same way.
    return fitsSingle(v) ? patternFormat(float(v), "#.###") : patternFormat(v, "#.###");
}

// Takes a share from 0 to 1: 0.1234 gives 12.3%.
std::string percentText(double share)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.1f%%", share * 100);
    return text;
}

std::string clockDuration(double seconds)
{
    // A negative length counts as zero, and parts of a second are dropped. 3725.9 becomes 3725,
    // which is 1 hour, 62 % 60 = 2 minutes and 5 seconds: 1:02:05. Hours are not wrapped at 24.
    const long whole = long(std::floor(std::max(0.0, seconds)));
    char text[48];
    std::snprintf(text, sizeof text, "%ld:%02ld:%02ld", whole / 3600, whole / 60 % 60, whole % 60);
    return text;
}

std::string axisJson(const AxisFigures &a)
{
    const auto single = [](double v) { return fitsSingle(v) ? jsonNumber(float(v)) : jsonNumber(v); };
    return "{\"rms\": " + jsonNumber(a.rms()) + ", \"std\": " + jsonNumber(a.deviation()) + ", \"mean\": "
           + jsonNumber(a.mean) + ", \"peak_plus\": " + single(a.peakPlus) + ", \"peak_minus\": " + single(a.peakMinus)
           + ", \"step_plus\": " + single(a.stepPlus) + ", \"step_minus\": " + single(a.stepMinus)
           + ", \"share_past_rms_alert\": " + jsonNumber(a.sharePastRms())
           + ", \"share_past_step_alert\": " + jsonNumber(a.sharePastStep()) + "}";
}

// Null when no section has frames. Otherwise the result points into night.sections and holds only
// as long as that vector is left unchanged.
const SectionFigures *worstSection(const NightFigures &night)
{
    const SectionFigures *worst = nullptr;
    // Starts below any possible rms, so a section with no error at all can still be chosen.
    double largest = -1;
    for (const SectionFigures &s : night.sections) {
        if (s.a.frames == 0)
            continue;
        // Both axes are joined into one distance: rms values of 0.3 and 0.4 give 0.5. The strict
        // comparison below keeps the earlier section on a tie.
        const double total = std::hypot(s.a.rms(), s.b.rms());
        if (total > largest) {
            largest = total;
            worst = &s;
        }
    }
    return worst;
}

std::string nightsText(const std::vector<NightFigures> &nights, const FigureNames &names)
{
    std::string out;
    // Each night gives its own heading and figures first, then the same rows for each of its
    // sections with the events below them.
    for (const NightFigures &night : nights) {
        out += "\nNight of " + night.date + ": " + plural(long(night.sections.size()), "guiding section", "guiding sections")
               + ", guiding " + clockDuration(night.guidingSeconds) + ", " + plural(night.frames, "frame", "frames")
               + ", " + std::to_string(night.drops) + " dropped; errors in " + names.unit + "\n";
        appendFigures(out, night.a, night.b, names);
        for (const SectionFigures &s : night.sections) {
            // The end is given as a time of day only, as the start already carries the date.
            out += "\nGuiding section " + std::to_string(s.number) + ": " + logDateTime(s.start) + " to "
                   + logTimeOfDay(s.end) + " (" + clockDuration(s.seconds()) + "), " + plural(s.frames, "frame", "frames")
                   + ", " + std::to_string(s.drops) + " dropped" + (s.leftOut ? " (its frames left out)" : "") + "\n";
            appendFigures(out, s.a, s.b, names);
            if (!s.events.empty())
                out += "  Events\n";
            for (const GuideEvent &e : s.events)
                out += "    " + logTimeOfDay(e.at) + "  " + eventText(e) + "\n";
            if (s.eventsNotKept > 0)
                out += "    (" + std::to_string(s.eventsNotKept) + " more events not listed)\n";
        }
    }
    return out;
}

// Returns a bare array without a line end, because runReport places it inside a larger object. An
// empty list gives a pair of brackets.
std::string nightsJson(const std::vector<NightFigures> &nights, const FigureNames &names)
{
    std::string out = "[";
    for (std::size_t k = 0; k < nights.size(); ++k) {
        const NightFigures &n = nights[k];
        const bool any = n.a.frames > 0;
        // The separator is made a std::string first, since two plain literals cannot be joined
        // with +.
        out += std::string(k ? ", " : "") + "{\"date\": " + jsonString(n.date) + ", \"guiding_seconds\": "
               + jsonNumber(n.guidingSeconds) + ", \"frames\": " + std::to_string(n.frames) + ", \"dropped\": "
               + std::to_string(n.drops) + ", \"" + names.keyA + "\": " + (any ? axisJson(n.a) : "null") + ", \""
               + names.keyB + "\": " + (any ? axisJson(n.b) : "null") + ", \"sections\": [";
        for (std::size_t j = 0; j < n.sections.size(); ++j)
            out += (j ? ", " : "") + sectionJson(n.sections[j], names);
        out += "]}";
    }
    return out + "]";
}

std::string seasonText(const std::vector<NightFigures> &nights, const FigureNames &names)
{
    std::string out = "Season: " + plural(long(nights.size()), "night", "nights") + "; errors in " + names.unit
                      + "; rms about zero (as this monitor shows it), std about the mean (as PHD2 shows its RMS)\n\n";
    // These widths are repeated in the rows below, so a column must be changed in both places to
    // stay aligned.
    out += padded("Night", 12) + padded("Guiding", 10) + padded(names.a + " rms", 9) + padded(names.a + " std", 9)
           + padded(names.b + " rms", 9) + padded(names.b + " std", 9) + padded("Star lost", 11) + "Worst section\n";
    for (const NightFigures &n : nights) {
        const SectionFigures *worst = worstSection(n);
        const bool any = n.a.frames > 0;
        // A night without usable frames keeps its row with dashes in the figure columns, so its
        // guiding time and dropped frames still show.
        out += padded(n.date, 12) + padded(clockDuration(n.guidingSeconds), 10)
               + padded(any ? fourPlaces(n.a.rms()) : "-", 9) + padded(any ? fourPlaces(n.a.deviation()) : "-", 9)
               + padded(any ? fourPlaces(n.b.rms()) : "-", 9) + padded(any ? fourPlaces(n.b.deviation()) : "-", 9)
               + padded(std::to_string(n.drops), 11)
               + (worst ? "section " + std::to_string(worst->number) + " from " + logTimeOfDay(worst->start) : "-")
               + "\n";
    }
    return out;
}

// Unlike nightsJson this is a whole document, so it carries the unit and axis names itself and
// ends with a line end. Sections appear only as a count, with the worst one named.
std::string seasonJson(const std::vector<NightFigures> &nights, const FigureNames &names)
{
    std::string out = "{\"unit\": " + jsonString(names.unit) + ", \"axes\": [" + jsonString(names.a) + ", "
                      + jsonString(names.b) + "], \"nights\": [";
    for (std::size_t k = 0; k < nights.size(); ++k) {
        const NightFigures &n = nights[k];
        const SectionFigures *worst = worstSection(n);
        const bool any = n.a.frames > 0;
        // star_lost_frames is the night's count of dropped frames, while star_lost_events counts
        // separate losses, so the first can be much larger than the second.
        out += std::string(k ? ", " : "") + "{\"date\": " + jsonString(n.date) + ", \"guiding_seconds\": "
               + jsonNumber(n.guidingSeconds) + ", \"sections\": " + std::to_string(n.sections.size())
               + ", \"frames\": " + std::to_string(n.frames) + ", \"star_lost_frames\": " + std::to_string(n.drops)
               + ", \"star_lost_events\": " + std::to_string(starLostEvents(n)) + ", \"" + names.keyA
               + "\": " + (any ? axisJson(n.a) : "null") + ", \"" + names.keyB + "\": " + (any ? axisJson(n.b) : "null")
               + ", \"worst_section\": "
               + (worst ? "{\"section\": " + std::to_string(worst->number) + ", \"start\": "
                              + jsonString(logDateTime(worst->start)) + "}"
                        : std::string("null"))
               + ", \"files\": [";
        for (std::size_t j = 0; j < n.files.size(); ++j)
            out += (j ? ", " : "") + jsonString(n.files[j]);
        out += "]}";
    }
    return out + "]}\n";
}

} // namespace velmora

/*
 * Reads a PHD2 guide log or a tracking data file into a Recording: samples, and a pixel scale or
 * the reason there is none. readRecording loads the whole file under a size cap and passes its
 * bytes to recordingFromText, which tries the guide log first and plain rows second.
 * streamGuideLog reads piece by piece and hands each sample to a callback, so the recording it
 * returns holds none. Both guide log paths share describeGuideLog for the scale, summary and
 * notes. Errors come back as the string in the variant.
 */
#include "recording_file.h"

#include "numbers.h"
#include "regular_file.h"
#include "tracking_data_file.h"

#include <vector>


namespace velmora {

namespace {

/// Far more than 15000 rows of three numbers: anything larger is not a tracking data file.
constexpr qint64 MaxTrackingDataBytes = 16 * 1024 * 1024;
/// A guide log of many nights at one frame a second stays well below this.
constexpr qint64 MaxFileBytes = 256 * 1024 * 1024;

std::string plural(std::size_t n, const char *one, const char *many)
{
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

// The fourth field is the sequence of a tracking data row; a guide log frame gets 0 there, just as
// those rows get 0 seconds.
RecordedSample sampleOf(const GuideLogFrame &f) { return {f.x, f.y, f.seconds, 0}; }

/// What a guide log holds but its samples: `frames` of them.
Recording describeGuideLog(GuideLog log, std::size_t frames)
{
    Recording recording;
    recording.format = Recording::Format::GuideLog;

    int drops = 0;
    std::optional<double> scale;
    // Summed in a loop of its own because the next one may stop early, while the total has to
    // cover every section.
    for (const GuideLogSection &section : log.sections)
        drops += section.drops;
    for (const GuideLogSection &section : log.sections) {
        // Without frames there are no samples to scale, so a missing or different scale here does
        // not matter.
        if (section.frames == 0)
            continue;
        if (!section.pixelScale) {
            recording.noPixelScale = "guiding section from " + section.begins + " does not state its pixel scale";
            scale.reset();
            break;
        }
        // The comparison is exact. Sections at 1.5 and then 2.0 leave a reason and no scale;
        // without the reset, the 1.5 would be reported below for the whole log.
        if (scale && *scale != *section.pixelScale) {
            recording.noPixelScale = "the log states more than one pixel scale (" + plainNumberText(*scale) + " and "
                                     + plainNumberText(*section.pixelScale) + " arc-sec/px)";
            scale.reset();
            break;
        }
        scale = section.pixelScale;
    }
    // No scale and no reason together mean that no section had frames, since both early exits
    // above leave a reason.
    if (scale)
        recording.pixelScale = scale;
    else if (recording.noPixelScale.empty())
        recording.noPixelScale = "the log has no guide frames";

    recording.summary = "PHD2 guide log" + (log.version.empty() ? std::string() : " (log version " + log.version + ")")
                        + ": " + plural(log.sections.size(), "guiding section", "guiding sections") + ", "
                        + plural(frames, "frame", "frames") + " with numbers, " + std::to_string(drops)
                        + " dropped";
    recording.notes = std::move(log.notes);
    return recording;
}

Recording fromGuideLog(GuideLog log)
{
    std::vector<RecordedSample> samples;
    samples.reserve(log.frames.size());
    for (const GuideLogFrame &f : log.frames)
        samples.push_back(sampleOf(f));
    // Samples and count are taken before the move, after which the frames in log can no longer be
    // relied on.
    const std::size_t frames = log.frames.size();
    Recording recording = describeGuideLog(std::move(log), frames);
    recording.samples = std::move(samples);
    return recording;
}

} // namespace

std::variant<Recording, std::string> recordingFromText(std::string_view text, GuideLogAxes axes)
{
    // std::get throws if parseGuideLog returns its other alternative, so this relies on the two
    // functions agreeing about what a guide log is.
    if (looksLikeGuideLog(text))
        return fromGuideLog(std::get<GuideLog>(parseGuideLog(text, axes)));

    // Checked only once a guide log is ruled out: a log may be larger than 16 MiB, rows may not.
    if (text.size() > std::size_t(MaxTrackingDataBytes))
        return std::string("it is neither a PHD2 guide log nor a tracking data file (too large for one)");
    auto rows = parseReplayRows(text);
    if (const ReplayParseError *error = std::get_if<ReplayParseError>(&rows))
        return "it is neither a PHD2 guide log nor a tracking data file (" + error->message + ")";

    Recording recording;
    for (const ReplayRow &row : std::get<std::vector<ReplayRow>>(rows))
        recording.samples.push_back({row.x, row.y, 0, row.sequence});
    recording.noPixelScale = "a tracking data file does not state a pixel scale";
    recording.summary = "tracking data file: " + plural(recording.samples.size(), "row", "rows");
    return recording;
}

std::variant<Recording, std::string> readRecording(const std::string &path, GuideLogAxes axes)
{
    const FileBytes file = readRegularFile(QString::fromStdString(path), MaxFileBytes);
    if (file.tooLarge)
        return "Cannot read " + path + ": it is too large to be a PHD2 guide log or a tracking data file";
    if (!file.problem.isEmpty())
        return "Cannot read " + path + ": " + file.problem.toStdString();

    auto read = recordingFromText(std::string_view(file.bytes.constData(), std::size_t(file.bytes.size())), axes);
    if (std::string *error = std::get_if<std::string>(&read))
        return "Cannot read " + path + ": " + *error;
    return read;
}

// Samples reach the callback before the outcome is known: after a read error those already
// delivered stand, and the caller has to look at guideLog in the result to learn whether the text
// was a guide log at all.
std::variant<StreamedRecording, std::string> streamGuideLog(const std::string &path, GuideLogAxes axes,
                                                           const std::function<void(const RecordedSample &)> &sample,
                                                           GuideLogListener *listener)
{
    OpenedFile opened = openRegularFile(QString::fromStdString(path));
    if (!opened.file)
        return "Cannot read " + path + ": " + opened.problem.toStdString();
    GuideLogStream stream(axes, [&sample](const GuideLogFrame &frame) { sample(sampleOf(frame)); }, listener);
    // Pieces large enough that reading costs little per byte, small beside any memory.
    std::vector<char> buffer(1 << 20);
    for (;;) {
        const qint64 got = opened.file->read(buffer.data(), qint64(buffer.size()));
        if (got < 0)
            return "Cannot read " + path + ": " + opened.file->errorString().toStdString();
        if (got == 0)
            break;
        // Only the first got bytes are fresh; after a short read the rest of the buffer still
        // holds the previous piece.
        stream.feed(std::string_view(buffer.data(), std::size_t(got)));
    }
    StreamedRecording streamed;
    streamed.guideLog = stream.looksLikeGuideLog();
    // Set before the next line, which passes it on as the frame count for the summary.
    streamed.samples = stream.frames();
    streamed.recording = describeGuideLog(stream.finish(), streamed.samples);
    return streamed;
}

} // namespace velmora

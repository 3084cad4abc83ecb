/*
 * Runs the report from the command line's options: it reads the input, prints text or JSON, and
 * writes pictures and pages when an output folder is given. runReport sends several files or a
 * folder to runSeason, which feeds all logs through one SectionReader and writes a season page
 * with a page for each night. A single file is first tried as a guide log by streamReport and, if
 * it is not one, read whole as tracking data and given sections by untimedNight. The figures are
 * printed before the output folder is touched, so a failure there still leaves the printed report.
 * The paths that print a report end in finish, which turns lost output into exit status 1.
 */
#include "run_report.h"

#include "atomic_file.h"
#include "numbers.h"
#include "guide_log_sections.h"
#include "regular_file.h"
#include "report_html.h"
#include "report_pictures.h"
#include "tracking_state.h"
#include "section_text.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <memory>
#include <variant>

namespace velmora {

namespace {

/// Streams one file through the section reader; the problem in words when it cannot be read.
std::string streamFile(SectionReader &reader, const std::string &path)
{
    OpenedFile opened = openRegularFile(QString::fromStdString(path));
    // A null file is the sign of failure, and the reason is then in problem. The QFile belongs to
    // opened, which has to stay in scope until readSections is done with the lambda below.
    if (!opened.file)
        return "Cannot read " + path + ": " + opened.problem.toStdString();
    QFile &file = *opened.file;
    readSections(reader, path, [&file](char *buffer, std::size_t size) {
        const qint64 got = file.read(buffer, qint64(size));
        // QFile::read returns -1 on an error, which would become a huge count if it were cast to
        // an unsigned size.
        return got > 0 ? std::size_t(got) : std::size_t(0);
    });
    return {};
}

/// True when the file's first lines read as a PHD2 guide log.
bool opensAsGuideLog(const QString &path)
{
    OpenedFile opened = openRegularFile(path);
    if (!opened.file)
        return false;
    // Only the first 64 KiB are looked at, so testing a folder full of large files stays cheap.
    // The string_view below points into this buffer and is used only while the buffer lives.
    const QByteArray start = opened.file->read(64 * 1024);
    return looksLikeGuideLog(std::string_view(start.constData(), std::size_t(start.size())));
}

// Tells a failure on `err` itself, so callers need only the result for their exit status. An empty
// answer from writeFileAtomically means success.
bool writePage(const QDir &dir, const QString &name, const std::function<void(const PieceWriter &)> &produce,
               std::FILE *err)
{
    const QString path = dir.filePath(name);
    if (const QString why = writeFileAtomically(path, produce); !why.isEmpty()) {
        std::fprintf(err, "velmora: Cannot write %s: %s\n", qPrintable(QDir::toNativeSeparators(path)), qPrintable(why));
        return false;
    }
    return true;
}

// For a page already built in memory, which is handed on as a single piece.
bool writePage(const QDir &dir, const QString &name, const std::string &html, std::FILE *err)
{
    return writePage(dir, name, [&html](const PieceWriter &write) { write(html); }, err);
}

/// Output lost to a full disk or a closed pipe is a failure, not a report: the stream keeps
/// its error, and buffered text fails only when it is flushed.
int finish(int status, std::FILE *out, std::FILE *err)
{
    // The flush comes first so that text still in the buffer has its chance to fail. ferror then
    // catches a write that failed earlier, even when this flush has nothing left to do.
    if (std::fflush(out) != 0 || std::ferror(out)) {
        // Copied at once, because the fprintf below may change errno. Zero means no reason is
        // known, and a general wording is used.
        const int why = errno;
        std::fprintf(err, "velmora: the report could not be written: %s\n", why ? std::strerror(why) : "write error");
        status = 1;
    }
    // When both are the same stream it has been checked above. A loss on `err` changes only the
    // status, as there is no stream left to tell it on.
    if (err != out && (std::fflush(err) != 0 || std::ferror(err)))
        status = 1;
    return status;
}

/// A season: several guide logs, or the guide logs of folders, one row per night.
int runSeason(const ReportOptions &options, std::FILE *out, std::FILE *err)
{
    // With JSON the remarks go to `err`, so that `out` holds one JSON document and nothing else.
    std::FILE *about = options.json ? err : out;
    std::vector<std::string> given{options.file};
    given.insert(given.end(), options.moreFiles.begin(), options.moreFiles.end());
    std::vector<std::string> files;
    int status = 0;
    for (const std::string &path : given) {
        const QFileInfo info(QString::fromStdString(path));
        // A path named outright is taken untested here; the loop further down tests it and reports
        // it if it is no guide log. Files found in a folder are tested now and passed over without
        // a message, since a folder may well hold other things.
        if (!info.isDir()) {
            files.push_back(path);
            continue;
        }
        const QDir dir(info.filePath());
        int taken = 0;
        // Files are taken in name order, and folders inside this one are not entered.
        for (const QString &name : dir.entryList(QDir::Files | QDir::Readable, QDir::Name)) {
            const QString file = dir.filePath(name);
            if (opensAsGuideLog(file)) {
                files.push_back(file.toStdString());
                ++taken;
            }
        }
        std::fprintf(about, "%s: %d guide %s\n", path.c_str(), taken, taken == 1 ? "log" : "logs");
    }

    SectionScale scale;
    // A scale given by the user applies to the whole season and wins over --arcsec. With --arcsec
    // alone the mode leaves the scale to the sections. With neither, the default scale stays.
    if (options.arcsecPerPixel)
        scale = {SectionScale::Mode::Fixed, *options.arcsecPerPixel};
    else if (options.arcsec)
        scale.mode = SectionScale::Mode::SectionsOwn;
    // One reader takes all the files in turn, so its nights are those of the whole season and not
    // of a single log.
    SectionReader reader(options.axes, scale);
    int read = 0;
    for (const std::string &file : files) {
        // A file that is no guide log, or that cannot be opened, costs exit status 1 but does not
        // stop the season: the report covers the remaining files.
        if (!opensAsGuideLog(QString::fromStdString(file))) {
            std::fprintf(err, "velmora: %s is not a PHD2 guide log: left out\n", file.c_str());
            status = 1;
            continue;
        }
        if (const std::string problem = streamFile(reader, file); !problem.empty()) {
            std::fprintf(err, "velmora: %s\n", problem.c_str());
            status = 1;
            continue;
        }
        ++read;
    }
    // Without a single log read there are no figures to print, so this ends before any table or
    // page is begun.
    if (read == 0) {
        std::fprintf(err, "velmora: no guide log to report on\n");
        return finish(1, out, err);
    }
    // Taken only after the last file has gone through the reader, so that the nights are complete.
    const std::vector<NightFigures> nights = reader.takeNights();
    const FigureNames names = FigureNames::of(options.axes, scale.arcseconds());
    for (const std::string &note : reader.notes())
        std::fprintf(about, "Note: %s\n", note.c_str());
    if (!options.json)
        std::fputs("\n", out);
    std::fputs((options.json ? seasonJson(nights, names) : seasonText(nights, names)).c_str(), out);

    if (!options.outDir.empty()) {
        const QDir dir(QString::fromStdString(options.outDir));
        // mkpath also creates missing parent folders and succeeds when the folder already exists.
        if (!QDir().mkpath(dir.path())) {
            std::fprintf(err, "velmora: Cannot create the folder %s\n", options.outDir.c_str());
            return finish(1, out, err);
        }
        PageSource source;
        source.night = options.night;
        // The line reads, for instance, "3 guide logs, 2 nights". It counts the logs that were
        // read, not the paths given.
        source.lines.push_back(std::to_string(read) + (read == 1 ? " guide log, " : " guide logs, ")
                               + std::to_string(nights.size()) + (nights.size() == 1 ? " night" : " nights"));
        bool written = writePage(dir, QStringLiteral("report.html"), seasonPageHtml(nights, names, source, true), err);
        for (const NightFigures &night : nights) {
            PageSource nightSource;
            nightSource.night = options.night;
            nightSource.backLink = "report.html";
            for (const std::string &file : night.files)
                nightSource.lines.push_back(file);
            // The call stands before `&& written` on purpose: the other way round, one failed page
            // would short-circuit the rest, and the later nights would get no page.
            written = writePage(dir, QString::fromStdString(nightPageName(night.date)),
                                nightsPageHtml({night}, names, nightSource), err)
                      && written;
        }
        if (written)
            std::fprintf(about, "\nWrote %s and a page for each night beside it\n",
                         qPrintable(QDir::toNativeSeparators(dir.filePath("report.html"))));
        else
            status = 1;
    }
    return finish(status, out, err);
}

/// A guide log's whole-file figures, nights and sections, read as a stream: once, or twice
/// when the figures are in arcseconds at the log's own pixel scale, which the whole log
/// settles. Empty when the file is no guide log; the problem in words when it cannot be read.
struct StreamedReport {
    Recording recording; ///< no samples
    NightReport report;
    std::vector<NightFigures> nights;
    // Arcseconds per pixel; empty when the figures are in pixels.
    std::optional<double> scale;
};

// The result has three forms: a string is a failure to report, an empty optional sends runReport
// on to read the file as tracking data, and a filled one is the finished guide log.
std::variant<std::optional<StreamedReport>, std::string> streamReport(const ReportOptions &options)
{
    StreamedReport streamed;
    std::optional<double> scale = options.arcsecPerPixel;
    // The scale has to be known before the first figure is added, so this pass runs over the log
    // only to learn it and ignores the samples.
    if (options.arcsec) {
        auto first = streamGuideLog(options.file, options.axes, [](const RecordedSample &) {});
        if (const std::string *problem = std::get_if<std::string>(&first))
            return *problem;
        const StreamedRecording &scanned = std::get<StreamedRecording>(first);
        // Tested before the pixel scale, so that a tracking data file is not refused here for
        // lacking one; runReport makes that check after reading it.
        if (!scanned.guideLog)
            return std::optional<StreamedReport>();
        if (!scanned.recording.pixelScale)
            return "--arcsec: " + options.file + ": " + scanned.recording.noPixelScale
                   + "; give --arcsec-per-pixel N instead.";
        scale = scanned.recording.pixelScale;
    }
    streamed.scale = scale;

    // The reader and the run get the same fixed scale, so the figures of the sections and of the
    // whole file share one unit. Without a scale both stay in pixels.
    SectionReader reader(options.axes, scale ? SectionScale{SectionScale::Mode::Fixed, *scale} : SectionScale{});
    NightReportRun run(true, scale, options.guideCycleSeconds);
    // streamGuideLog feeds the reader line by line, so the start and end of the file are marked by
    // hand around it. endFile must come before takeNights below.
    reader.beginFile(options.file);
    // One pass: the stream reads each line and row once for the whole-file figures and for
    // the nights and sections.
    auto read = streamGuideLog(options.file, options.axes, [&run](const RecordedSample &s) { run.add(s); }, &reader);
    reader.endFile();
    if (const std::string *problem = std::get_if<std::string>(&read))
        return *problem;
    StreamedRecording &whole = std::get<StreamedRecording>(read);
    if (!whole.guideLog)
        return std::optional<StreamedReport>();
    streamed.recording = std::move(whole.recording);
    // finish comes after the stream has delivered its last sample to run through the callback.
    streamed.report = run.finish();
    streamed.nights = reader.takeNights();
    return std::optional<StreamedReport>(std::move(streamed));
}

/// A tracking data file as one stretch of guiding per sequence, for its pictures: its rows
/// come one guide cycle apart from time 0, its sequences a sequence delay apart, as the
/// report's engine takes them.
NightFigures untimedNight(const Recording &recording, std::optional<double> scale, double cycle)
{
    // The file holds no times, so the gap between sequences is taken from the start-up settings.
    const double delay = LiveSettings::startUp().user_set_delay.number();
    const double factor = scale.value_or(1);
    const AlertLevels levels;
    NightFigures night;
    double clock = 0, previousA = 0, previousB = 0;
    // Starting from the first row's own number keeps that row from counting as a change of
    // sequence.
    int sequence = recording.samples.empty() ? 1 : recording.samples.front().sequence;
    for (const RecordedSample &sample : recording.samples) {
        // The clock moves before the row is tested, so a row left out still takes up its cycle.
        // With a cycle of 2 s, a delay of 5 s and rows of sequences 1, 1 and 2, the times are 2, 4
        // and 11.
        clock += cycle;
        // A row numbered 0 does not count as the start of a new sequence, so it adds no delay.
        const bool nextSequence = sample.sequence != sequence && sample.sequence != 0;
        if (nextSequence)
            clock += delay;
        sequence = sample.sequence;
        // Narrowed to single precision after scaling, and that is where a value can overflow: 1e38
        // pixels at 10 arcseconds per pixel is past the largest float, about 3.4e38, and fails the
        // test below.
        const float a = float(sample.x * factor), b = float(sample.y * factor);
        if (!std::isfinite(a) || !std::isfinite(b))
            continue; // beyond what a sample holds in arcseconds: the figures leave it out too
        if (night.sections.empty() || nextSequence) {
            night.sections.emplace_back();
            night.sections.back().number = int(night.sections.size());
            night.sections.back().start = clock;
        }
        SectionFigures &s = night.sections.back();
        // The first sample of a section gets no previous value, so the jump from one sequence to
        // the next is not counted as a step. This must be read before frames is raised below.
        const bool first = s.frames == 0;
        s.a.add(a, first ? nullptr : &previousA, levels);
        s.b.add(b, first ? nullptr : &previousB, levels);
        // Updated only after both add calls, which still need the values of the sample before.
        previousA = a;
        previousB = b;
        s.end = clock;
        ++s.frames;
        night.curve.add(clock, a, b, s.number);
    }
    // The night's totals come from its sections, so guidingSeconds is the sum of their lengths and
    // leaves out the delays between them.
    for (const SectionFigures &s : night.sections) {
        night.a.merge(s.a);
        night.b.merge(s.b);
        night.frames += s.frames;
        night.guidingSeconds += s.seconds();
    }
    return night;
}

/// Writes x.png and y.png of `whole` into `dir` (made when missing); false, told on `err`, when
/// that fails.
bool writePictures(const QDir &dir, const NightFigures &whole, const FigureNames &names, const std::string &when,
                   const std::string &timeTitle, std::FILE *err)
{
    if (!QDir().mkpath(dir.path())) {
        std::fprintf(err, "velmora: Cannot create the folder %s\n", qPrintable(QDir::toNativeSeparators(dir.path())));
        return false;
    }
    // A failure on either picture ends the loop at once. The picture for axis A comes first and
    // stays on disk if the one for B fails.
    for (const auto &[axis, name] : {std::pair{PictureAxis::A, "x.png"}, std::pair{PictureAxis::B, "y.png"}}) {
        const Chart chart = errorChart(whole, names, axis, when, timeTitle);
        // The caption takes its figures from the same axis that the chart shows.
        const std::string caption = chartCaption(names, axis, axis == PictureAxis::A ? whole.a : whole.b);
        std::string error;
        if (!writeChartPng(chart, caption, QDir::toNativeSeparators(dir.filePath(QString::fromLatin1(name))).toStdString(),
                           error)) {
            std::fprintf(err, "velmora: %s\n", error.c_str());
            return false;
        }
    }
    return true;
}

} // namespace

int runReport(const ReportOptions &options, std::FILE *out, std::FILE *err)
{
    // A folder counts as a season even when it holds a single log.
    if (!options.moreFiles.empty() || QFileInfo(QString::fromStdString(options.file)).isDir())
        return runSeason(options, out, err);

    // A guide log streams in bounded memory; a tracking data file (a sample table's worth at
    // most) is read whole.
    auto streamedRead = streamReport(options);
    // A real failure ends the run here, without a second attempt to read the file as tracking
    // data.
    if (const std::string *problem = std::get_if<std::string>(&streamedRead)) {
        std::fprintf(err, "velmora: %s\n", problem->c_str());
        return 1;
    }
    std::optional<StreamedReport> &streamed = std::get<std::optional<StreamedReport>>(streamedRead);
    Recording recording;
    std::optional<double> scale = options.arcsecPerPixel;
    std::vector<NightFigures> nights;
    NightReport report;
    FigureNames names;
    // The parts are moved out of the result, so streamed must not be read for them afterwards. The
    // scale is replaced as well, because with --arcsec it comes from the log and not from the
    // options.
    if (streamed) {
        recording = std::move(streamed->recording);
        scale = streamed->scale;
        nights = std::move(streamed->nights);
        report = std::move(streamed->report);
        names = FigureNames::of(options.axes, scale.has_value());
    } else {
        // For a file that is not a guide log. No nights are filled in on this path, so the night
        // text and JSON below are given an empty list.
        auto read = readRecording(options.file, options.axes);
        if (const std::string *error = std::get_if<std::string>(&read)) {
            std::fprintf(err, "velmora: %s\n", error->c_str());
            return 1;
        }
        recording = std::move(std::get<Recording>(read));
        // The same rule as in streamReport: arcseconds are refused when the file gives no pixel
        // scale, with the reason the reader noted.
        if (options.arcsec) {
            if (!recording.pixelScale) {
                std::fprintf(err, "velmora: --arcsec: %s: %s; give --arcsec-per-pixel N instead.\n",
                             options.file.c_str(), recording.noPixelScale.c_str());
                return 1;
            }
            scale = recording.pixelScale;
        }
        names = FigureNames::of(options.axes, scale.has_value());
        report = runNightReport(recording, scale, options.guideCycleSeconds);
    }
    const bool guideLog = recording.format == Recording::Format::GuideLog;

    std::FILE *about = options.json ? err : out;
    std::fprintf(about, "%s\n%s\n", options.file.c_str(), recording.summary.c_str());
    for (const std::string &note : recording.notes)
        std::fprintf(about, "Note: %s\n", note.c_str());
    if (report.leftOut > 0)
        std::fprintf(about, "Note: %d %s an error too large to hold in arcseconds at this pixel scale: left out\n",
                     report.leftOut, report.leftOut == 1 ? "sample has" : "samples have");
    if (scale)
        std::fprintf(about, "Pixel scale: %g arcseconds per pixel\n", *scale);
    if (!options.json)
        std::fputs("\n", out);
    if (options.json) {
        std::string json = reportJson(report);
        // Relies on reportJson ending in exactly a closing brace and a line end. The text added
        // next starts with a comma, so the object must already have a member; the brace and line
        // end are put back after the nights.
        json.erase(json.size() - 2); // its closing brace and line end: the sections follow
        json += ", \"axes\": [\"" + names.a + "\", \"" + names.b + "\"], \"alert_levels\": {\"rms\": "
                + plainNumberText(names.levels.rms) + ", \"step\": " + plainNumberText(names.levels.step)
                + "}, \"nights\": " + nightsJson(nights, names) + "}\n";
        std::fputs(json.c_str(), out);
    } else {
        std::fputs(reportText(report, options.axes).c_str(), out);
        std::fputs(nightsText(nights, names).c_str(), out);
    }

    int status = 0;
    if (!options.outDir.empty()) {
        const QDir dir(QString::fromStdString(options.outDir));
        // One picture of each axis over the whole file: its nights side by side in time, or a
        // tracking data file's rows from its first.
        bool written = false;
        if (guideLog) {
            const NightFigures whole = joinedNights(nights);
            // A log may hold no guiding section at all; the pictures are still drawn, with words
            // in place of a date.
            const std::string when = nights.empty()      ? "no guiding section"
                                     : nights.size() == 1 ? "night of " + whole.date
                                                          : "nights of " + whole.date;
            written = writePictures(dir, whole, names, when, "Time (log clock)", err);
        } else {
            // The sections are made up only for these pictures; the printed report has been built
            // from the recording itself.
            written = writePictures(dir, untimedNight(recording, scale, options.guideCycleSeconds), names,
                                    "tracking data file", "Time from the first row (one guide cycle a row)", err);
        }
        if (written) {
            std::fprintf(about, "\nWrote %s and %s\n", qPrintable(QDir::toNativeSeparators(dir.filePath("x.png"))),
                         qPrintable(QDir::toNativeSeparators(dir.filePath("y.png"))));
            // The page is written only for a guide log, and only once both pictures are in place.
            if (guideLog) {
                PageSource source;
                source.night = options.night;
                source.lines = {options.file, recording.summary};
                // Written a night at a time: a long log's page is never whole in memory.
                const auto page = [&](const PieceWriter &write) { writeNightsPage(nights, names, source, write); };
                if (writePage(dir, QStringLiteral("report.html"), page, err))
                    std::fprintf(about, "Wrote %s\n", qPrintable(QDir::toNativeSeparators(dir.filePath("report.html"))));
                else
                    status = 1;
            }
        } else {
            status = 1;
        }
    }
    return finish(status, out, err);
}

} // namespace velmora

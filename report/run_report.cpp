#include "run_report.h"

#include "report_pictures.h"

#include <QDir>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <memory>

namespace velmora {

namespace {

double maxAbs(const Recording &recording, double RecordedSample::*axis, double scale)
{
    double largest = 0;
    for (const RecordedSample &s : recording.samples)
        largest = std::max(largest, std::fabs(s.*axis * scale));
    return largest;
}

} // namespace

int runReport(const ReportOptions &options, std::FILE *out, std::FILE *err)
{
    auto read = readRecording(options.file, options.axes);
    if (const std::string *error = std::get_if<std::string>(&read)) {
        std::fprintf(err, "velmora: %s\n", error->c_str());
        return 1;
    }
    const Recording &recording = std::get<Recording>(read);

    std::optional<double> scale = options.arcsecPerPixel;
    if (options.arcsec) {
        if (!recording.pixelScale) {
            std::fprintf(err, "velmora: --arcsec: %s: %s; give --arcsec-per-pixel N instead.\n", options.file.c_str(),
                         recording.noPixelScale.c_str());
            return 1;
        }
        scale = recording.pixelScale;
    }

    std::unique_ptr<ReportPictures> pictures;
    if (!options.outDir.empty())
        pictures = std::make_unique<ReportPictures>(int(recording.samples.size()),
                                                    maxAbs(recording, &RecordedSample::x, scale.value_or(1)),
                                                    maxAbs(recording, &RecordedSample::y, scale.value_or(1)),
                                                    scale.has_value());
    TableDone draw;
    if (pictures)
        draw = [&pictures](const SampleTable &table, int rows, int first) { pictures->drawTable(table, rows, first); };
    const NightReport report = runNightReport(recording, scale, options.guideCycleSeconds, draw);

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
    const std::string text = options.json ? reportJson(report) : reportText(report);
    std::fputs(text.c_str(), out);

    int status = 0;
    if (pictures) {
        std::string error;
        if (pictures->save(options.outDir, report.whole.x.rms, report.whole.y.rms, error)) {
            const QDir dir(QString::fromStdString(options.outDir));
            std::fprintf(about, "\nWrote %s and %s\n", qPrintable(QDir::toNativeSeparators(dir.filePath("x.png"))),
                         qPrintable(QDir::toNativeSeparators(dir.filePath("y.png"))));
        } else {
            std::fprintf(err, "velmora: %s\n", error.c_str());
            status = 1;
        }
    }
    // Output lost to a full disk or a closed pipe is a failure, not a report: the stream keeps
    // its error, and buffered text fails only when it is flushed.
    if (std::fflush(out) != 0 || std::ferror(out)) {
        const int why = errno;
        std::fprintf(err, "velmora: the report could not be written: %s\n",
                     why ? std::strerror(why) : "write error");
        status = 1;
    }
    if (err != out && (std::fflush(err) != 0 || std::ferror(err)))
        status = 1;
    return status;
}

} // namespace velmora

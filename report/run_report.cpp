#include "run_report.h"

#include "report_pictures.h"

#include <QDir>

#include <algorithm>
#include <cmath>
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
    if (scale)
        std::fprintf(about, "Pixel scale: %g arcseconds per pixel\n", *scale);
    if (!options.json)
        std::fputs("\n", out);
    const std::string text = options.json ? reportJson(report) : reportText(report);
    std::fputs(text.c_str(), out);

    if (pictures) {
        std::string error;
        if (!pictures->save(options.outDir, report.whole.x.rms, report.whole.y.rms, error)) {
            std::fprintf(err, "velmora: %s\n", error.c_str());
            return 1;
        }
        const QDir dir(QString::fromStdString(options.outDir));
        std::fprintf(about, "\nWrote %s and %s\n", qPrintable(QDir::toNativeSeparators(dir.filePath("x.png"))),
                     qPrintable(QDir::toNativeSeparators(dir.filePath("y.png"))));
    }
    return 0;
}

} // namespace velmora

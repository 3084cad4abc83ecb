// `velmora --report` on one generated guide log of many sessions, side by side in this process
// with the floor (a plain line count), a straightforward stream parse of the same columns
// (getline, split at commas, strtod) and the guide log stream alone, each timed on one core
// (thread CPU time, best of three, the file in the page cache). Prints MB/s and the ratios; the goal is the whole report (the
// whole-file figures through the tracking engine, and every night and section, in one pass as
// `velmora --report FILE` reads it) at 200 MB/s or more and within 4 times the line count.
//
// usage: velmora_bench_report [MEGABYTES (default 200)]
#include "guide_log_sections.h"
#include "night_report.h"
#include "recording_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>

using namespace velmora;

namespace {

double threadSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

/// A value of /proc/self/status in megabytes ("VmRSS", "VmHWM").
double statusMegabytes(const char *field)
{
    std::ifstream in("/proc/self/status");
    for (std::string line; std::getline(in, line);)
        if (line.rfind(field, 0) == 0)
            return std::atof(line.c_str() + std::strlen(field) + 1) / 1024;
    return 0;
}

/// A guide log of sessions of a night each: calibration, guiding sections with dithers,
/// settling, a pause, star-lost frames, as PHD2 writes them.
std::size_t writeLog(const std::string &path, std::size_t bytesWanted)
{
    std::FILE *f = std::fopen(path.c_str(), "wb");
    if (!f)
        return 0;
    std::mt19937 random(29);
    std::normal_distribution<double> error(0, 0.5);
    std::size_t written = 0;
    const auto put = [&](const std::string &s) {
        written += s.size();
        std::fputs(s.c_str(), f);
    };
    char line[512];
    for (int night = 0; written < bytesWanted; ++night) {
        const int day = 1 + night % 28, month = 1 + night / 28 % 12;
        std::snprintf(line, sizeof line,
                      "PHD2 version 2.6.13 [Linux], Log version 2.5. Log enabled at 2026-%02d-%02d 20:00:00\n\n", month, day);
        put(line);
        for (int section = 0; section < 4 && written < bytesWanted; ++section) {
            std::snprintf(line, sizeof line,
                          "Guiding Begins at 2026-%02d-%02d %02d:00:00\nPixel scale = 1.53 arc-sec/px, Binning = 1\n"
                          "Frame,Time,mount,dx,dy,RARawDistance,DECRawDistance,RAGuideDistance,DECGuideDistance,"
                          "RADuration,RADirection,DECDuration,DECDirection,XStep,YStep,StarMass,SNR,ErrorCode\n",
                          month, day, 20 + section);
            put(line);
            for (int frame = 1; frame <= 3000 && written < bytesWanted; ++frame) {
                const double t = frame * 1.1;
                if (frame % 500 == 0)
                    put("INFO: DITHER by 1.234, -0.567, new lock pos = 338.040, 447.737\n"
                        "INFO: SETTLING STATE CHANGE, Settling started\n");
                if (frame % 97 == 0) {
                    std::snprintf(line, sizeof line, "%d,%.3f,\"DROP\",,,,,,,,,,,,,0,0.00,4,\"Star lost - low HFD\"\n",
                                  frame, t);
                } else {
                    const double dx = error(random), dy = error(random);
                    std::snprintf(line, sizeof line,
                                  "%d,%.3f,\"Mount\",%.3f,%.3f,%.3f,%.3f,%.3f,%.3f,%d,W,%d,N,,,%d,%.2f,0\n", frame, t, dx,
                                  dy, -dx * 0.97, dy * 1.01, dx * 0.7, dy * 0.7, int(std::fabs(dx) * 60),
                                  int(std::fabs(dy) * 60), 100000 + frame % 9000, 20 + (frame % 40) * 0.1);
                }
                put(line);
            }
            std::snprintf(line, sizeof line, "Guiding Ends at 2026-%02d-%02d %02d:55:00\n\n", month, day, 20 + section);
            put(line);
        }
    }
    std::fclose(f);
    return written;
}

/// Reads the file in pieces of 1 MB, handing each to `take`.
void readPieces(const std::string &path, const std::function<void(const char *, std::size_t)> &take)
{
    const int fd = ::open(path.c_str(), O_RDONLY);
    std::vector<char> buffer(1 << 20);
    for (ssize_t got; (got = ::read(fd, buffer.data(), buffer.size())) > 0;)
        take(buffer.data(), std::size_t(got));
    ::close(fd);
}

/// Best thread CPU seconds of three runs of `work`, which leaves its result in `result`.
template <typename Work> double best(Work &&work)
{
    double fastest = 1e300;
    for (int run = 0; run < 3; ++run) {
        const double start = threadSeconds();
        work();
        fastest = std::min(fastest, threadSeconds() - start);
    }
    return fastest;
}

} // namespace

int main(int argc, char **argv)
{
    std::size_t megabytes = 200;
    if (argc > 1)
        megabytes = std::size_t(std::max(1, std::atoi(argv[1])));
    const char *tmp = std::getenv("TMPDIR");
    const std::string path = std::string(tmp && *tmp ? tmp : "/tmp") + "/velmora-report-bench-" + std::to_string(getpid()) + ".txt";
    const std::size_t bytes = writeLog(path, megabytes << 20);
    if (bytes == 0) {
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
        return 1;
    }
    const double mb = double(bytes) / (1 << 20);
    std::printf("generated guide log: %.1f MB, %s\n\n", mb, path.c_str());

    long lines = 0;
    const double countSeconds = best([&] {
        lines = 0;
        readPieces(path, [&](const char *data, std::size_t size) {
            for (const char *p = data, *end = data + size; (p = static_cast<const char *>(std::memchr(p, '\n', std::size_t(end - p))));
                 ++p)
                ++lines;
        });
    });

    // The straightforward way: every line through getline, the frame rows split into fields.
    long frames = 0;
    double sumSquares = 0;
    const double plainSeconds = best([&] {
        frames = 0;
        sumSquares = 0;
        std::ifstream in(path, std::ios::binary);
        bool rows = false;
        std::vector<std::string> fields;
        for (std::string line; std::getline(in, line);) {
            if (line.rfind("Frame,", 0) == 0) {
                rows = true;
                continue;
            }
            if (line.rfind("Guiding Ends", 0) == 0) {
                rows = false;
                continue;
            }
            if (!rows || line.empty() || line[0] < '0' || line[0] > '9')
                continue;
            fields.clear();
            std::size_t start = 0;
            for (std::size_t comma; (comma = line.find(',', start)) != std::string::npos; start = comma + 1)
                fields.push_back(line.substr(start, comma - start));
            fields.push_back(line.substr(start));
            if (fields.size() < 5 || fields[2] == "\"DROP\"")
                continue;
            const double dx = std::strtod(fields[3].c_str(), nullptr), dy = std::strtod(fields[4].c_str(), nullptr);
            sumSquares += dx * dx + dy * dy;
            ++frames;
        }
    });

    // The report's stream: every night and guiding section, their figures and events.
    std::vector<NightFigures> nights;
    const double sectionSeconds = best([&] {
        SectionReader reader(GuideLogAxes::Camera, {});
        reader.beginFile(path);
        readPieces(path, [&](const char *data, std::size_t size) { reader.feed(std::string_view(data, size)); });
        reader.endFile();
        nights = reader.takeNights();
    });
    const double sectionsPeak = statusMegabytes("VmHWM");

    // The whole-file stream alone (lines, rows and numbers read once, no figures made): what
    // the report's one pass costs before any figure.
    std::size_t streamed = 0;
    const double streamSeconds = best([&] {
        auto read = streamGuideLog(path, GuideLogAxes::Camera, [&streamed](const RecordedSample &) { ++streamed; });
        streamed = std::holds_alternative<StreamedRecording>(read) ? std::get<StreamedRecording>(read).samples : 0;
    });

    // The whole report in one pass, as `velmora --report FILE` reads a guide log: the tracking
    // engine over every frame for the whole-file figures, and the nights and sections beside it.
    NightReport report;
    std::string problem;
    const double reportSeconds = best([&] {
        SectionReader reader(GuideLogAxes::Camera, {});
        NightReportRun run(true, std::nullopt, 2.0);
        reader.beginFile(path);
        auto read = streamGuideLog(path, GuideLogAxes::Camera, [&run](const RecordedSample &s) { run.add(s); }, &reader);
        reader.endFile();
        if (const std::string *error = std::get_if<std::string>(&read))
            problem = *error;
        report = run.finish();
        nights = reader.takeNights();
    });
    if (!problem.empty()) {
        std::fprintf(stderr, "%s\n", problem.c_str());
        std::remove(path.c_str());
        return 1;
    }
    const double reportPeak = statusMegabytes("VmHWM");

    long sectionFrames = 0, sections = 0;
    for (const NightFigures &n : nights) {
        sectionFrames += n.frames;
        sections += long(n.sections.size());
    }

    const auto row = [&](const char *what, double seconds) {
        std::printf("%-50s %8.3f s  %8.1f MB/s  %6.2fx the line count\n", what, seconds, mb / seconds,
                    seconds / countSeconds);
    };
    std::printf("one core, thread CPU time, best of three\n");
    row("line count (memchr, the floor)", countSeconds);
    row("straightforward stream parse (getline, split)", plainSeconds);
    row("nights and sections alone", sectionSeconds);
    row("guide log stream alone (lines, rows, numbers)", streamSeconds);
    row("report: whole file, nights and sections", reportSeconds);
    std::printf("\n%ld lines; %ld frames by the plain parse, %zu by the stream, %d by the whole-file figures, %ld in %ld "
                "sections of %zu nights\n",
                lines, frames, streamed, report.whole.samples, sectionFrames, sections, nights.size());
    std::printf("report against the plain parse: %.2fx as fast\n", plainSeconds / reportSeconds);
    std::printf("peak resident memory: %.1f MB after the nights and sections, %.1f MB after the whole report\n",
                sectionsPeak, reportPeak);
    const bool met = mb / reportSeconds >= 200 && reportSeconds <= 4 * countSeconds;
    std::printf("goal (200 MB/s and within 4x the line count): %s\n", met ? "met" : "NOT met");
    std::remove(path.c_str());
    return met ? 0 : 1;
}

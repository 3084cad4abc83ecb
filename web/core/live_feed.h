#pragma once

#include "axis_names.h"
#include "sample_table.h"
#include "tracking_view.h"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmora {

/// A line of a graph's frame (grid), in the graph's user coordinates.
struct PageLine {
    float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    Rgb colour;
};

/// A label of a graph's frame: its text with its top-left corner at a point.
struct PageText {
    float x = 0, y = 0;
    std::string text;
};

/// How one graph window is set up now, for the page to draw the same figure.
struct PageGraph {
    std::string caption;                          ///< the window's caption, with the rms when shown
    float left = 0, top = 2, width = 299, height = -4; ///< the user scale
    std::vector<PageLine> lines;                  ///< the frame: zero line, grid
    std::vector<PageText> texts;                  ///< the frame's labels
    Rgb tickColour;                               ///< minute ticks
    float tickHalfHeight = 0;                     ///< a tick reaches this far either side of 0
};

/// What the feed asks the program when a client asks for the page's data. Each is optional
/// (an absent one reads as false or empty).
struct LiveSource {
    std::function<bool()> recording;               ///< a recording runs
    std::function<std::string()> linkStatus;       ///< the status line's text about the guider
    /// The graph's set-up; `rms` is the last rms the tick showed in the caption, if any.
    std::function<PageGraph(Graph, std::optional<double> rms)> graph;
    std::function<std::string()> guiderState;      ///< what the guider is doing, when known
    std::function<std::string()> alarm;            ///< the no-measurement alarm's text, when raised
    std::function<GuideAxes()> axes;               ///< what the page's labels name (X and Y when absent)
};

/// The live page's data, gathered from the tick's effects as a second view beside the
/// windows: the readout and status texts, and the samples of the current recording as the
/// graphs drew them. Answers a client with the state now and the samples it lacks.
class LiveFeed : public TrackingView {
public:
    /// The most samples one answer carries; a client that lacks more asks again at once.
    static constexpr int MaxSamplesPerAnswer = 1000;

    /// `runId` tells this run of the program from another one.
    LiveFeed(LiveSource source, std::string runId);

    void setText(Box box, const std::string &text) override;
    void drawSegment(Graph graph, float x1, float y1, float x2, float y2, Rgb colour) override;
    void drawMinuteTick(Graph graph, float abscissa) override;
    void showRms(Graph graph, double rms) override;
    void linkStatus(const std::string &) override {}
    void sampleTableFull() override {}

    /// The page's data as JSON: the state now, and the samples from `after` on when the
    /// client holds `after` samples of recording `recordingId`, otherwise from the first.
    std::string answer(std::string_view recordingId, long after);

    /// The name of the current recording, changed at each new recording.
    std::string recordingId() const;
    /// Samples of the current recording seen so far.
    int sampleCount() const { return m_count; }

    /// The key each readout and status box has in the page's data.
    static std::string_view key(Box box);

private:
    struct Sample {
        float x = 0, y = 0;
        std::uint32_t colour = 0; ///< 0xRRGGBB of the guiding sequence
        std::uint8_t drawn = 0;   ///< 1: X drawn, 2: Y drawn
        bool minuteTick = false;  ///< a minute tick stands at this sample's abscissa
    };

    void noticeRecording();
    void newRecording();
    void appendGraph(std::string &out, Graph graph);

    LiveSource m_source;
    std::string m_runId;
    long m_recordingNumber = 0;
    bool m_recording = false;
    std::vector<Sample> m_samples; ///< rows 1.. of the recording, index row - 1
    int m_count = 0;               ///< samples drawn on both graphs
    int m_touched = 0;             ///< rows written to since the recording began
    std::array<std::string, 17> m_texts;
    std::array<std::optional<double>, 2> m_rms;
    std::string m_totalRms; ///< like a readout, it keeps its text until the next measurement
};

} // namespace velmora

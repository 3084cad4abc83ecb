#pragma once

#include "no_data_alarm.h"

#include <cstddef>
#include <string>

namespace velmora {

/// The main window's readout and status boxes that the tick writes.
enum class Box {
    XError, YError, Temperature,                                         // current errors
    XPeakPlus, XPeakMinus, XStepPlus, XStepMinus, XPeakToPeak, XRms,     // X statistics
    YPeakPlus, YPeakMinus, YStepPlus, YStepMinus, YPeakToPeak, YRms,     // the same for Y
    RmsAlert, StepAlert                                                  // alert status texts
};

/// How many boxes there are; `size_t(box)` numbers them from 0.
inline constexpr std::size_t BoxCount = std::size_t(Box::StepAlert) + 1;

enum class Graph { X, Y };

/// An 8-bit red, green, blue colour.
struct Rgb {
    int r = 0, g = 0, b = 0;
    bool operator==(const Rgb &) const = default;
};

/// Colour of a curve segment drawn for guiding sequence `sequence` (numbered from 1).
Rgb sequenceColour(int sequence);

/// Where the tick's effects go, in the order the tick makes them.
class TrackingView {
public:
    virtual ~TrackingView() = default;

    /// A readout or status box gets a new text.
    virtual void setText(Box box, const std::string &text) = 0;
    /// One curve segment, in user coordinates of the graph.
    virtual void drawSegment(Graph graph, float x1, float y1, float x2, float y2, Rgb colour) = 0;
    /// A minute tick at an abscissa.
    virtual void drawMinuteTick(Graph graph, float abscissa) = 0;
    /// The graph's caption shows this rms error.
    virtual void showRms(Graph graph, double rms) = 0;
    /// The link's trouble changed; empty when it works again.
    virtual void linkStatus(const std::string &problem) = 0;
    /// The sample table is full (its last row was just taken, or a measurement found no room):
    /// the recording must make room before the next measurement.
    virtual void sampleTableFull() = 0;
    /// The no-measurement alarm changed; `text` is what the status line says now (the alarm,
    /// or that measurements are back; empty when it was cleared).
    virtual void noDataAlarm(AlarmChange change, const std::string &text)
    {
        (void)change;
        (void)text;
    }
    /// False for a view that shows no text: the readouts' numbers are then not formatted,
    /// which is most of a tick's work when a file is read at disk speed.
    virtual bool showsTexts() const { return true; }
};

/// A view that shows nothing: for what reads the engine's numbers, not its windows (the
/// report, benchmarks).
struct NoView : TrackingView {
    void setText(Box, const std::string &) override {}
    void drawSegment(Graph, float, float, float, float, Rgb) override {}
    void drawMinuteTick(Graph, float) override {}
    void showRms(Graph, double) override {}
    void linkStatus(const std::string &) override {}
    void sampleTableFull() override {}
    bool showsTexts() const override { return false; }
};

} // namespace velmora

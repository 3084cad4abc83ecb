#pragma once

#include "drawing_surface.h"
#include "graph_canvas.h"
#include "sample_table.h"

#include <memory>
#include <string>

namespace velmora {

/// The X and Y graphs of a whole recording, drawn as the graph windows draw them (the
/// set-up's grid and labels, the stored curve in the colours of its sequences, minute
/// ticks) on offscreen pictures of a graph window's size, scaled to show every sample.
/// Needs a QGuiApplication (any platform, offscreen included), never a window.
class ReportPictures {
public:
    /// `samples` in the whole recording; `maxAbsX`, `maxAbsY`: the largest error sizes.
    ReportPictures(int samples, double maxAbsX, double maxAbsY, bool arcseconds);
    ~ReportPictures();

    /// Draws one table's worth, whose first row is sample `firstSample` of the recording.
    void drawTable(const SampleTable &table, int rows, int firstSample);

    /// Writes `dir`/x.png and `dir`/y.png, each under its caption with the rms error;
    /// the error names the file and the reason.
    bool save(const std::string &dir, double xRms, double yRms, std::string &error);

    /// The captions name these axes ("RA", "Dec") instead of X and Y.
    void nameAxes(std::string x, std::string y);

    /// What was drawn on a graph, for tests.
    const std::vector<DrawOp> &ops(Graph graph) const;
    /// The scale a graph was drawn with.
    UserScale scale(Graph graph) const;

private:
    struct Picture;
    std::unique_ptr<Picture> m_x, m_y;
    bool m_arcseconds;
    std::string m_xName = "X", m_yName = "Y";
    int m_sequenceOffset = 0;  ///< sequences of the tables before, so colours run on
    bool m_anyTable = false;
    float m_lastX = 0, m_lastY = 0;
    int m_lastSequence = 1;
};

/// The smallest of 1, 2, 4 times a power of ten that leaves room above `maxAbs`: a graph
/// height whose quarter lines read as short numbers.
double pictureHeight(double maxAbs);

} // namespace velmora

#pragma once

#include "tracking_view.h"

#include <string>

namespace velmora {

/// Which two axes a guider's errors lie along.
enum class GuideAxes {
    Camera, ///< the guide camera's X and Y (a PHD2 guide log's dx, dy)
    RaDec   ///< the mount's RA and Dec (a guide log's RARawDistance, DECRawDistance)
};

/// Every word of the windows, the alerts and the live page that names one axis.
struct AxisWords {
    const char *name;        ///< "X", "RA"
    const char *error;       ///< the graph window's title: "X Error"
    const char *guiderError; ///< the current error's label: "X Guider Error"
    const char *peakPlus, *peakMinus, *stepPlus, *stepMinus, *peakToPeak, *rms; ///< "+X Peak" ... "X rms"
    const char *rmsAlert;    ///< the rms alert's status text: "rms X Error"
    const char *scaleDialog; ///< the scale dialog's title: "X Graph Change"
    /// Setup's thresholds: "X rms Alert Threshold", "X Plus Deviation Threshold", "X Negative
    /// Deviation  Threshold"
    const char *rmsThreshold, *plusDeviation, *minusDeviation;
    /// A graph's settings as a message about the settings file names them: "X graph's Graph Width"
    const char *graphWidth, *graphHeight, *graphStart;
};

/// The words of both axes and of the pair.
struct AxisNames {
    GuideAxes axes;
    AxisWords x, y;
    const char *pair; ///< both axes, as a sentence names them: "X and Y"

    const AxisWords &of(Graph graph) const { return graph == Graph::X ? x : y; }
    /// The label of a readout that names an axis; null for the temperature and the status boxes.
    const char *label(Box box) const;
    /// A graph's caption without its rms: "X Error in Pixels", "Dec Error in Arcseconds".
    std::string caption(Graph graph, bool arcseconds) const;
    /// What a saved tracking data file's numbers are: "X and Y in pixels".
    std::string unitNote(bool arcseconds) const;
};

/// The one table of axis names. Camera's are the words the windows have always shown.
const AxisNames &axisNames(GuideAxes axes);

} // namespace velmora

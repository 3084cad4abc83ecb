/*
 * Holds two constant tables of display words, one for the camera's axes and one for RA and Dec,
 * and hands out a reference to either. The member functions read whichever table they are called
 * on, so a caller chooses the axes once and then asks by box or by graph. The tables have static
 * storage, so those references and the bare pointers from label stay valid for the whole run.
 */
#include "axis_names.h"

#include <string>

namespace velmora {

namespace {

// Camera's words stay as they always were, "+YPeak" and the double blanks included.
constexpr AxisNames Camera{
    GuideAxes::Camera,
    {"X", "X Error", "X Guider Error", "+X Peak", "-X Peak", "+X Step", "-X Step", "X Pk-Pk", "X rms",
     "rms X Error", "X Graph Change", "X rms Alert Threshold", "X Plus Deviation Threshold",
     "X Negative Deviation  Threshold", "X graph's Graph Width", "X graph's Graph Height", "X graph's Starting Point"},
    {"Y", "Y Error", "Y Guider Error", "+YPeak", "-Y Peak", "+Y Step", "-Y Step", "Y Pk-Pk", "Y rms",
     "rms Y Error", "Y Graph Change", "Y rms Alert Threshold", "Y Plus Deviation Threshold",
     "Y Neg. Deviation  Threshold", "Y graph's Graph Width", "Y graph's Graph Height", "Y graph's Starting Point"},
    "X and Y",
};

// The strings fill AxisWords by position and its fields share one type, so two swapped entries
// would still compile: keep the struct's order.
constexpr AxisNames RaDec{
    GuideAxes::RaDec,
    {"RA", "RA Error", "RA Guider Error", "+RA Peak", "-RA Peak", "+RA Step", "-RA Step", "RA Pk-Pk", "RA rms",
     "rms RA Error", "RA Graph Change", "RA rms Alert Threshold", "RA Plus Deviation Threshold",
     "RA Negative Deviation Threshold", "RA graph's Graph Width", "RA graph's Graph Height",
     "RA graph's Starting Point"},
    {"Dec", "Dec Error", "Dec Guider Error", "+Dec Peak", "-Dec Peak", "+Dec Step", "-Dec Step", "Dec Pk-Pk",
     "Dec rms", "rms Dec Error", "Dec Graph Change", "Dec rms Alert Threshold", "Dec Plus Deviation Threshold",
     "Dec Neg. Deviation Threshold", "Dec graph's Graph Width", "Dec graph's Graph Height",
     "Dec graph's Starting Point"},
    "RA and Dec",
};

} // namespace

const char *AxisNames::label(Box box) const
{
    switch (box) {
    case Box::XError: return x.guiderError;
    case Box::YError: return y.guiderError;
    case Box::XPeakPlus: return x.peakPlus;
    case Box::XPeakMinus: return x.peakMinus;
    case Box::XStepPlus: return x.stepPlus;
    case Box::XStepMinus: return x.stepMinus;
    case Box::XPeakToPeak: return x.peakToPeak;
    case Box::XRms: return x.rms;
    case Box::YPeakPlus: return y.peakPlus;
    case Box::YPeakMinus: return y.peakMinus;
    case Box::YStepPlus: return y.stepPlus;
    case Box::YStepMinus: return y.stepMinus;
    case Box::YPeakToPeak: return y.peakToPeak;
    case Box::YRms: return y.rms;
    // Listed by name instead of under a default, so a compiler that warns about unhandled
    // enumerators can point out a new Box, which yields null until it has a case.
    case Box::Temperature:
    case Box::RmsAlert:
    case Box::StepAlert: break;
    }
    return nullptr;
}

std::string AxisNames::caption(Graph graph, bool arcseconds) const
{
    // The std::string comes first because two bare char pointers cannot be added.
    return std::string(of(graph).error) + (arcseconds ? " in Arcseconds" : " in Pixels");
}

std::string AxisNames::unitNote(bool arcseconds) const
{
    return std::string(pair) + (arcseconds ? " in arcseconds" : " in pixels");
}

const AxisNames &axisNames(GuideAxes axes)
{
    // Any value other than RaDec gets the camera's words.
    return axes == GuideAxes::RaDec ? RaDec : Camera;
}

} // namespace velmora

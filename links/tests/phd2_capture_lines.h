/*
 * Supplies recorded PHD2 messages as string constants, one JSON object each, for tests to replay
 * through a scripted server. A test picks the events it needs, passes each through the helper that
 * ends the line, and sends them in its own order. The constants are not sorted by Timestamp, and
 * the times the link tests expect come from their manual clock instead.
 */
#pragma once

#include <string>

/// Event lines exactly as a real PHD2 2.6.13 sent them while guiding its simulator camera and
/// mount (each came with CR LF, added by line()).
namespace velmora::test::phd2capture {

// Without the line end the receiver would hold the message as a partial line and go on waiting.
inline std::string line(const char *json) { return std::string(json) + "\r\n"; }

inline const char *const AppStateStopped =
    R"({"Event":"AppState","Timestamp":1797311551.344,"Host":"vm","Inst":1,"State":"Stopped"})";
inline const char *const LockPositionLost =
    R"({"Event":"LockPositionLost","Timestamp":1797311608.324,"Host":"vm","Inst":1})";
inline const char *const Looping =
    R"({"Event":"LoopingExposures","Timestamp":1797311607.212,"Host":"vm","Inst":1,"Frame":1,"StarMass":100882,"SNR":20.81,"HFD":1.60})";
inline const char *const StartCalibration =
    R"({"Event":"StartCalibration","Timestamp":1797311611.608,"Host":"vm","Inst":1,"Mount":"On Camera"})";
// State is progress text here, with its padding kept, whereas in AppState the same key holds the
// state's name.
inline const char *const Calibrating =
    R"({"Event":"Calibrating","Timestamp":1797311612.666,"Host":"vm","Inst":1,"Mount":"On Camera","dir":"West","dist":0,"dx":0,"dy":0,"pos":[337.98,447.02],"step":0,"State":"West step   1, dist= 0.0"})";
// The status line test expects Msg word for word, quoted after "calibrating", so a change here
// must be made there too.
inline const char *const Alert =
    R"({"Event":"Alert","Timestamp":1797311658.630,"Host":"vm","Inst":1,"Msg":"Advisory: Calibration completed but few guide steps were used, so accuracy is questionable","Type":"warning"})";
inline const char *const StartGuiding =
    R"({"Event":"StartGuiding","Timestamp":1797311658.651,"Host":"vm","Inst":1})";
inline const char *const SettleBegin =
    R"({"Event":"SettleBegin","Timestamp":1797311658.668,"Host":"vm","Inst":1})";
inline const char *const Settling =
    R"({"Event":"Settling","Timestamp":1797311659.742,"Host":"vm","Inst":1,"Distance":1.07,"Time":0.0,"SettleTime":8.0,"StarLocked":true})";
// Status 1 comes with an Error text; the successful message below has Status 0 and no Error key.
inline const char *const SettleDoneTimedOut =
    R"({"Event":"SettleDone","Timestamp":1797311749.278,"Host":"vm","Inst":1,"Status":1,"Error":"timed-out waiting for guider to settle","TotalFrames":80,"DroppedFrames":33})";
inline const char *const SettleDoneOk =
    R"({"Event":"SettleDone","Timestamp":1797311982.972,"Host":"vm","Inst":1,"Status":0,"TotalFrames":12,"DroppedFrames":0})";
// Has no dx or dy, so it gives no sample. When 189 follows it directly, the status line still
// names frame 187, where the loss began.
inline const char *const StarLost187 =
    R"({"Event":"StarLost","Timestamp":1797311870.303,"Host":"vm","Inst":1,"Frame":187,"Time":211.652,"StarMass":0,"SNR":0.00,"HFD":0.00,"AvgDist":0.48,"ErrorCode":4,"Status":"Star lost - low HFD"})";
// Both guide distances are 0.000 and the duration and direction keys are absent, so a reader
// cannot count on them in each step.
inline const char *const GuideStep188 =
    R"({"Event":"GuideStep","Timestamp":1797311871.497,"Host":"vm","Inst":1,"Frame":188,"Time":212.827,"Mount":"On Camera","dx":-0.062,"dy":0.098,"RADistanceRaw":0.038,"DECDistanceRaw":0.108,"RADistanceGuide":0.000,"DECDistanceGuide":0.000,"StarMass":108163,"SNR":21.30,"HFD":1.75,"AvgDist":0.37})";
inline const char *const StarLost189 =
    R"({"Event":"StarLost","Timestamp":1797311872.551,"Host":"vm","Inst":1,"Frame":189,"Time":213.901,"StarMass":0,"SNR":0.00,"HFD":0.00,"AvgDist":0.37,"ErrorCode":4,"Status":"Star lost - low HFD"})";
inline const char *const StarLost190 =
    R"({"Event":"StarLost","Timestamp":1797311873.725,"Host":"vm","Inst":1,"Frame":190,"Time":215.075,"StarMass":0,"SNR":0.00,"HFD":0.00,"AvgDist":0.37,"ErrorCode":4,"Status":"Star lost - low HFD"})";
// A usable step despite its ErrorCode of 1: the alarm test gets a sample from it. The two offset
// pairs differ, so the axes chosen matter: dx and dy give 0.088 and 0.847, the raw RA and Dec
// distances -0.281 and 0.821.
inline const char *const GuideStep =
    R"({"Event":"GuideStep","Timestamp":1797312057.999,"Host":"vm","Inst":1,"Frame":81,"Time":88.197,"Mount":"On Camera","dx":0.088,"dy":0.847,"RADistanceRaw":-0.281,"DECDistanceRaw":0.821,"RADistanceGuide":-0.177,"DECDistanceGuide":0.821,"RADuration":13,"RADirection":"East","DECDuration":56,"DECDirection":"South","StarMass":699121,"SNR":97.97,"HFD":2.90,"AvgDist":0.67,"ErrorCode":1})";
inline const char *const Paused =
    R"({"Event":"Paused","Timestamp":1797312067.311,"Host":"vm","Inst":1})";
inline const char *const Resumed =
    R"({"Event":"Resumed","Timestamp":1797312082.845,"Host":"vm","Inst":1})";
// Sent right after Resumed in the status line test, where the later event decides: the line reads
// "guiding stopped".
inline const char *const GuidingStopped =
    R"({"Event":"GuidingStopped","Timestamp":1797312126.366,"Host":"vm","Inst":1})";

} // namespace velmora::test::phd2capture

#pragma once

#include <cstdio>
#include <optional>
#include <string>

/// Lines as PHD2's event server writes them, for the tests.
namespace velmora::test::phd2 {

/// A guide step with its offsets along the camera's axes (dx, dy) and the mount's (RA, Dec).
inline std::string guideStep(int frame, double dx, double dy, double ra = 0.216, double dec = 0.039)
{
    char buf[512];
    std::snprintf(buf, sizeof buf,
                  "{\"Event\":\"GuideStep\",\"Timestamp\":1797304022.212,\"Host\":\"vm\",\"Inst\":1,"
                  "\"Frame\":%d,\"Time\":%.3f,\"Mount\":\"On Camera\",\"dx\":%.3f,\"dy\":%.3f,"
                  "\"RADistanceRaw\":%.3f,\"DECDistanceRaw\":%.3f,\"RADistanceGuide\":0.136,"
                  "\"DECDistanceGuide\":0.000,\"StarMass\":578978,\"SNR\":81.35,\"HFD\":2.24,"
                  "\"AvgDist\":0.37,\"ErrorCode\":1}\r\n",
                  frame, frame * 1.08, dx, dy, ra, dec);
    return buf;
}

inline std::string event(const std::string &name, const std::string &fields = {})
{
    return "{\"Event\":\"" + name + "\",\"Timestamp\":1797304022.5,\"Host\":\"vm\",\"Inst\":1"
           + (fields.empty() ? "" : "," + fields) + "}\r\n";
}

inline std::string temperatureReply(long long id, double celsius)
{
    return "{\"jsonrpc\":\"2.0\",\"result\":{\"temperature\":" + std::to_string(celsius)
           + "},\"id\":" + std::to_string(id) + "}\r\n";
}

/// get_pixel_scale's answer: arcseconds per pixel, or null when PHD2 knows no focal length.
inline std::string pixelScaleReply(long long id, std::optional<double> arcsecPerPixel)
{
    return "{\"jsonrpc\":\"2.0\",\"result\":" + (arcsecPerPixel ? std::to_string(*arcsecPerPixel) : "null")
           + ",\"id\":" + std::to_string(id) + "}\r\n";
}

inline std::string errorReply(long long id, const std::string &message)
{
    return "{\"jsonrpc\":\"2.0\",\"error\":{\"code\":1,\"message\":\"" + message + "\"},\"id\":"
           + std::to_string(id) + "}\r\n";
}

/// What PHD2 sends on connect while it guides.
inline std::string catchUpWhileGuiding()
{
    return event("Version", "\"PHDVersion\":\"2.6.13\",\"PHDSubver\":\"\",\"OverlapSupport\":true,\"MsgVersion\":1")
           + event("LockPositionSet", "\"X\":512.1,\"Y\":400.7") + event("StarSelected", "\"X\":512.1,\"Y\":400.7")
           + event("CalibrationComplete", "\"Mount\":\"On Camera\"") + event("StartGuiding")
           + event("AppState", "\"State\":\"Guiding\"");
}

} // namespace velmora::test::phd2

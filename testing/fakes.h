#pragma once

#include "link.h"
#include "services.h"
#include "tracking_view.h"

#include <deque>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace velmora::test {

/// One effect the engine produced, as text: "XError=.25", "segY 0,.1 1,.2 100,0,100", "sound ae35".
using EffectLog = std::vector<std::string>;

/// A guider that hands out scripted measurements, one per tick that asks for one.
class ScriptedLink : public Link {
public:
    enum class Call { Open, Poll, Temperature };

    std::deque<Measurement> pending;          ///< measurements not yet taken
    std::optional<double> degrees = 12.34;    ///< what temperature() gives
    std::map<Call, std::string> failing;      ///< calls that fail, with the reason
    std::vector<Call> calls;                  ///< every call, in order

    void add(double x, double y) { pending.push_back({x, y}); }

    OpenResult open() override
    {
        calls.push_back(Call::Open);
        if (auto f = failing.find(Call::Open); f != failing.end())
            return OpenResult::failed(f->second);
        return OpenResult::ok();
    }
    /// A failed poll keeps its measurement waiting.
    PollResult poll() override
    {
        calls.push_back(Call::Poll);
        if (auto f = failing.find(Call::Poll); f != failing.end())
            return PollResult::failed(f->second);
        if (pending.empty())
            return PollResult::notReady();
        const Measurement m = pending.front();
        pending.pop_front();
        return PollResult::measured(m);
    }
    std::optional<double> temperature() override
    {
        calls.push_back(Call::Temperature);
        if (failing.count(Call::Temperature))
            return std::nullopt;
        return degrees;
    }
    std::string describe() const override { return "scripted guider"; }
    GuiderState guiderState() const override { return state; }
    std::optional<double> pixelScale() const override { return arcsecPerPixel; }

    GuiderState state; ///< what the guider says it does
    std::optional<double> arcsecPerPixel; ///< the guider's own pixel scale, when it has one
};

/// A clock the test moves by hand: moving `now` moves both clocks, as time passing does.
class ManualClock : public Clock {
public:
    float now = 1000;
    float seconds() override { return now; }
    double steadySeconds() override { return double(now) - m_timeOfDaySteps; }
    /// The system time is set: the time of day jumps, the steady clock does not.
    void stepTimeOfDay(float by)
    {
        now += by;
        m_timeOfDaySteps += by;
    }

private:
    double m_timeOfDaySteps = 0;
};

class RecordingSound : public SoundPlayer {
public:
    explicit RecordingSound(EffectLog &log) : m_log(log) {}
    void play(const std::string &path) override { m_log.push_back("sound " + path); }

private:
    EffectLog &m_log;
};

/// Keeps every effect in order, and the latest text of each box.
class RecordingView : public TrackingView {
public:
    explicit RecordingView(EffectLog &log) : m_log(log) {}

    std::map<Box, std::string> text;
    std::vector<std::string> linkProblems;
    int fullCount = 0;
    std::vector<std::string> alarmTexts; ///< the text of every alarm change, in order

    void setText(Box box, const std::string &t) override
    {
        text[box] = t;
        m_log.push_back(boxName(box) + "=" + t);
    }
    void drawSegment(Graph g, float x1, float y1, float x2, float y2, Rgb c) override
    {
        m_log.push_back(std::string(g == Graph::X ? "segX " : "segY ") + num(x1) + "," + num(y1) + " "
                        + num(x2) + "," + num(y2) + " " + std::to_string(c.r) + "," + std::to_string(c.g)
                        + "," + std::to_string(c.b));
    }
    void drawMinuteTick(Graph g, float a) override
    {
        m_log.push_back(std::string(g == Graph::X ? "tickX " : "tickY ") + num(a));
    }
    void showRms(Graph g, double rms) override
    {
        m_log.push_back(std::string(g == Graph::X ? "rmsX " : "rmsY ") + num(rms));
    }
    void linkStatus(const std::string &problem) override { linkProblems.push_back(problem); }
    void sampleTableFull() override { ++fullCount; }
    void noDataAlarm(AlarmChange change, const std::string &t) override
    {
        static const char *names[] = {"none", "raised", "repeated", "ended", "cleared"};
        alarmTexts.push_back(t);
        m_log.push_back(std::string("alarm ") + names[int(change)]);
    }

    static std::string boxName(Box b)
    {
        static const char *names[] = {"XError",     "YError",      "Temperature", "XPeakPlus",  "XPeakMinus", "XStepPlus",
                                      "XStepMinus", "XPeakToPeak", "XRms",        "YPeakPlus",  "YPeakMinus", "YStepPlus",
                                      "YStepMinus", "YPeakToPeak", "YRms",        "RmsAlert",   "StepAlert"};
        return names[int(b)];
    }

private:
    static std::string num(double v)
    {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%g", v);
        return buf;
    }
    EffectLog &m_log;
};

} // namespace velmora::test

#pragma once

#include "tracking_view.h"

#include <vector>

namespace velmora {

/// Hands each of the tick's effects to several views in turn: the windows first, then any
/// observer (the live page) beside them.
class ViewFanOut : public TrackingView {
public:
    explicit ViewFanOut(TrackingView &first) : m_views{&first} {}

    /// Adds a view that receives every effect after the ones added before it.
    void add(TrackingView &view) { m_views.push_back(&view); }

    void setText(Box box, const std::string &text) override
    {
        for (TrackingView *v : m_views)
            v->setText(box, text);
    }
    void drawSegment(Graph graph, float x1, float y1, float x2, float y2, Rgb colour) override
    {
        for (TrackingView *v : m_views)
            v->drawSegment(graph, x1, y1, x2, y2, colour);
    }
    void drawMinuteTick(Graph graph, float abscissa) override
    {
        for (TrackingView *v : m_views)
            v->drawMinuteTick(graph, abscissa);
    }
    void showRms(Graph graph, double rms) override
    {
        for (TrackingView *v : m_views)
            v->showRms(graph, rms);
    }
    void linkStatus(const std::string &problem) override
    {
        for (TrackingView *v : m_views)
            v->linkStatus(problem);
    }
    void sampleTableFull() override
    {
        for (TrackingView *v : m_views)
            v->sampleTableFull();
    }
    void noDataAlarm(AlarmChange change, const std::string &text) override
    {
        for (TrackingView *v : m_views)
            v->noDataAlarm(change, text);
    }

private:
    std::vector<TrackingView *> m_views;
};

} // namespace velmora

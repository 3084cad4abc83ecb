#pragma once

#include "graphs_view.h"

namespace velmora {

class DesktopNotifier;

/// Routes the tick's effects to the main window's boxes and to the graph windows.
class ShellView : public GraphsOnlyView {
public:
    void setText(Box box, const std::string &text) override;
    void linkStatus(const std::string &problem) override;
    void sampleTableFull() override;
    /// To the status line, and to the desktop as a notification.
    void noDataAlarm(AlarmChange change, const std::string &text) override;

    DesktopNotifier *notifier = nullptr;
};

} // namespace velmora

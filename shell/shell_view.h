#pragma once

#include "graphs_view.h"

#include <QPointer>

#include <array>
#include <string>

namespace velmora {

class DesktopNotifier;
class MainWindow;

/// Routes the tick's effects to the main window's boxes and to the graph windows.
class ShellView : public GraphsOnlyView {
public:
    void setText(Box box, const std::string &text) override;
    void linkStatus(const std::string &problem) override;
    void sampleTableFull() override;
    /// To the status line, and to the desktop as a notification.
    void noDataAlarm(AlarmChange change, const std::string &text) override;

    DesktopNotifier *notifier = nullptr;

private:
    // The engine's last text for each box of this main window: most boxes keep theirs from
    // one tick to the next, and an equal text needs no conversion and no widget call.
    QPointer<MainWindow> m_textsOf;
    std::array<std::string, BoxCount> m_texts;
};

} // namespace velmora

#pragma once

#include "fakes.h"
#include "main_window.h"
#include "startup_prompt.h"
#include "modal_helper.h"
#include "test_fakes.h"
#include "velmora_app.h"

#include <QPushButton>

#include <memory>

namespace velmora::test {

/// The whole program over fakes with a scripted guider link. A fixture may change the
/// services (folders) before `makeApp`; `start` passes the start-up prompt with Continue.
struct AppOverFakes : FakeServices {
    ScriptedLink *link = nullptr;
    std::unique_ptr<VelmoraApp> app;

    void makeApp(WatchSetup watch = {}, int tableRows = SampleTable::Rows)
    {
        auto scripted = std::make_unique<ScriptedLink>();
        link = scripted.get();
        app = std::make_unique<VelmoraApp>(services, std::move(scripted), watch, tableRows);
    }

    bool start()
    {
        whenModal<StartupPrompt>([](StartupPrompt *prompt) { prompt->continueButton()->click(); });
        return app->start();
    }

    Program &program() { return app->program(); }
    ProgramWindows &windows() { return app->windows(); }
    MainWindow &form() { return *app->mainWindow(); }
};

} // namespace velmora::test

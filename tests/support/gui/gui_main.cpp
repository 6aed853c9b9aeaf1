// Test main for the GUI tests: starts wxWidgets with the real application object on the
// display (Xvfb under scripts/test), then runs the cases. Listing the cases needs no display.

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/init.h>

#include <iostream>
#include <memory>

#include "tests/support/gui/gui_app.h"
#include "tests/support/gui/own_display.h"

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    if (testing::GTEST_FLAG(list_tests)) return RUN_ALL_TESTS();

    sorrelin::test::startOwnDisplayIfAsked();
    auto& app = sorrelin::test::guiApp();
    wxApp::SetInstance(&app);
    if (!wxEntryStart(argc, argv)) {
        std::cerr << "cannot start wxWidgets: is there a display? (run under xvfb-run)\n";
        return 1;
    }
    // The cases close and rebuild the main window; closing it must not end anything.
    app.SetExitOnFrameDelete(false);
    // A running event loop, as the main loop gives one to every action in the program.
    wxGUIEventLoop loop;
    wxEventLoopActivator activate(&loop);

    const int result = RUN_ALL_TESTS();

    if (app.MainWindow) app.MainWindow->Destroy();
    app.ProcessIdle();
    app.OnExit();
    wxEntryCleanup();
    return result;
}

// The smallest wxWidgets program that shows a window: one empty frame, titled
// "Minimal frame". bench/startup_vs_minimal_wx.sh builds it and times how long it takes to
// show its window, as the floor the desktop program's start-up is measured against.

#include <wx/app.h>
#include <wx/frame.h>

class MinimalApp : public wxApp {
public:
    bool OnInit() override {
        auto* frame = new wxFrame(nullptr, wxID_ANY, "Minimal frame");
        frame->Show();
        return true;
    }
};

wxIMPLEMENT_APP(MinimalApp);

// The toolkit keeps the input that arrives while an action blocks its thread, and hands it out
// once the action returns. Handing it out right away, with a filter in place that swallows
// every input event and button click, drops it; nothing else that waits is held back.

#include "ui/dropped_input.h"

#include <wx/app.h>
#include <wx/event.h>
#include <wx/evtloop.h>

namespace sorrelin {

namespace {

class InputSwallower : public wxEventFilter {
public:
    InputSwallower() { wxEvtHandler::AddFilter(this); }
    ~InputSwallower() override { wxEvtHandler::RemoveFilter(this); }
    InputSwallower(const InputSwallower&) = delete;
    InputSwallower& operator=(const InputSwallower&) = delete;

    int FilterEvent(wxEvent& event) override {
        if (event.GetEventCategory() == wxEVT_CATEGORY_USER_INPUT ||
            event.GetEventType() == wxEVT_BUTTON)
            return Event_Processed;
        return Event_Skip;
    }
};

void dropQueuedInput() {
    wxEventLoopBase* loop = wxEventLoopBase::GetActive();
    if (loop == nullptr || loop->IsYielding()) return;
    const InputSwallower swallow;
    loop->YieldFor(wxEVT_CATEGORY_ALL);
}

}  // namespace

void runDroppingQueuedInput(const std::function<void()>& action) {
    try {
        action();
    } catch (...) {
        dropQueuedInput();
        throw;
    }
    dropQueuedInput();
}

}  // namespace sorrelin

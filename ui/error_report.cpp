/*
 * Turns a caught error into text and sends it to both the stream and the error box, so the two
 * carry the same wording.
 */
#include "ui/error_report.h"

#include <ostream>

namespace sorrelin {

std::string describeError(std::exception_ptr error) {
    try {
        // Rethrowing recovers the error's type for the handlers below; `error` must not be null.
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "An unexpected error ended the action. Please try again.";
    }
}

void reportActionError(std::exception_ptr error, platform::Dialogs& dialogs, std::ostream& err) {
    reportFailure(describeError(error), dialogs, err);
}

void reportFailure(const std::string& message, platform::Dialogs& dialogs, std::ostream& err) {
    err << "Error: " << message << std::endl;
    dialogs.showError("Error", message);
}

}  // namespace sorrelin

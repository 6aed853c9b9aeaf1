#pragma once
// The one place where an error that ended an action becomes text for the user.

#include <exception>
#include <iosfwd>
#include <string>

#include "platform/desktop/dialogs.h"

namespace sorrelin {

// The user's text for `error`: its message, or a generic text for an unknown kind.
std::string describeError(std::exception_ptr error);

// Prints the error as a diagnostic on `err` and shows it in an error box titled "Error".
void reportActionError(std::exception_ptr error, platform::Dialogs& dialogs, std::ostream& err);

// The same for a failure that is only a message (one the shell reports later, say).
void reportFailure(const std::string& message, platform::Dialogs& dialogs, std::ostream& err);

}  // namespace sorrelin

#pragma once
// The program's errors. Every message is meant for the user: it says what failed (the file,
// page, byte offset or service concerned) and, where it can, what to do about it. The UI turns
// any of them into a console diagnostic and an error box in one place.

#include <stdexcept>
#include <string>

namespace sorrelin {

class Error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The user's input cannot be used as it is: a file that is no PDF, a damaged edit file,
// an unknown language code, a value out of range.
class InvalidInput : public Error {
public:
    using Error::Error;
};

// A file or folder could not be read or written.
class IoError : public Error {
public:
    using Error::Error;
};

// A speech engine or the online speech service failed or refused.
class ServiceError : public Error {
public:
    using Error::Error;
};

}  // namespace sorrelin

#pragma once

#include <stdexcept>
#include <string>

namespace talmod {

// An error of the kind the platform raises (conversion, printer, current directory...).
// Nothing in the program catches it on the way up; the application's default error handler
// shows what() followed by a full stop.
class PlatformError : public std::runtime_error {
public:
    explicit PlatformError(const std::string& message) : std::runtime_error(message) {}
};

// "'<text>' is not a valid integer value" and its date and time siblings.
class ConversionError : public PlatformError {
public:
    using PlatformError::PlatformError;
};

// Replaces the single %s of a platform message with the offending text.
std::string FormatMessageWith(const char* pattern, const std::string& text);

}  // namespace talmod

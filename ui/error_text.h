#pragma once

#include <string>

namespace talmod::ui {

// The text the default error handler shows: the error's message followed by a full stop. A
// message that ends with one already gets no second.
std::string ErrorBoxText(const std::string& message);

}  // namespace talmod::ui

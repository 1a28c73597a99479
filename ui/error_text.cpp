/*
 * Looks only at the last character: "Failed" becomes "Failed.", an empty message ".".
 */
#include "ui/error_text.h"

namespace talmod::ui {

std::string ErrorBoxText(const std::string& message) {
    if (!message.empty() && message.back() == '.') {
        return message;
    }
    return message + ".";
}

}  // namespace talmod::ui

#pragma once
// The web writer's options as the command-line tools take them: --heading-offset N,
// --formatting structure|colours|all, --page-breaks joomla|none and
// --readmore first-page-break|paragraphs:N|none.
#include <string>
#include <string_view>

#include "html/WebHTMLWriter.h"

namespace pennaro {

// Whether name is one of the options above.
bool IsWebHTMLOption(std::string_view name);

// Sets the option name to value; the message for a value it does not take, else empty.
std::string ApplyWebHTMLOption(TWebHTMLOptions& options, std::string_view name, std::string_view value);

}  // namespace pennaro

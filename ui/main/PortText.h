#pragma once
// The proxy port as the preferences dialog's text gives it. Pure; any thread.

#include <QString>

namespace PortText {

// The number in text; throws std::runtime_error ("'text' is not a valid integer value") when text
// is none, which the default error display shows like any unexpected error.
int portFromText(const QString &text);

} // namespace PortText

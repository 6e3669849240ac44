#pragma once
// The proxy port as the preferences dialog's text gives it. Pure; any thread.

#include <QString>

#include <optional>

namespace PortText {

// The number in text; none, and error set ("'text' is not a valid integer value"), when text
// holds none or a number no port can have.
std::optional<int> portFromText(const QString &text, QString *error);

} // namespace PortText

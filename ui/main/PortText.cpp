#include "ui/main/PortText.h"

namespace PortText {

std::optional<int> portFromText(const QString &text, QString *error)
{
    bool ok = false;
    const int port = text.toInt(&ok);
    if (!ok) {
        *error = QStringLiteral("'%1' is not a valid integer value").arg(text);
        return std::nullopt;
    }
    // The engine takes 16 bits: 70000 would quietly become 4464.
    if (port < 0 || port > 65535) {
        *error = QStringLiteral("'%1' is not a valid port number (0 to 65535)").arg(text);
        return std::nullopt;
    }
    return port;
}

} // namespace PortText

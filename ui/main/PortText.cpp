#include "ui/main/PortText.h"

#include <stdexcept>

namespace PortText {

int portFromText(const QString &text)
{
    bool ok = false;
    const int port = text.toInt(&ok);
    if (!ok)
        throw std::runtime_error(QStringLiteral("'%1' is not a valid integer value").arg(text).toStdString());
    // The engine takes 16 bits: 70000 would quietly become 4464.
    if (port < 0 || port > 65535)
        throw std::runtime_error(QStringLiteral("'%1' is not a valid port number (0 to 65535)").arg(text).toStdString());
    return port;
}

} // namespace PortText

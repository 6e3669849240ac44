#include "ui/main/PortText.h"

#include <stdexcept>

namespace PortText {

int portFromText(const QString &text)
{
    bool ok = false;
    const int port = text.toInt(&ok);
    if (!ok)
        throw std::runtime_error(QStringLiteral("'%1' is not a valid integer value").arg(text).toStdString());
    return port;
}

} // namespace PortText

/*
 * Checks a typed port twice, first that it parses as an int, then that it lies within 0 to 65535,
 * with a separate translated message for each failure.
 */
#include "engine/network/PortText.h"

#include "engine/language/UiLanguage.h"

#include <QCoreApplication>

namespace PortText {

std::optional<int> portFromText(const QString &text, QString *error)
{
    bool ok = false;
    const int port = text.toInt(&ok);
    // Empty text and numbers too big for an int, such as 99999999999, end here too.
    if (!ok) {
        *error = QCoreApplication::translate("PortText", "'%1' is not a valid integer value").arg(text);
        return std::nullopt;
    }
    // The engine takes 16 bits: 70000 would quietly become 4464.
    if (port < 0 || port > 65535) {
        *error = QCoreApplication::translate("PortText", "'%1' is not a valid port number (%2 to %3)")
                     .arg(text, UiLanguage::number(0), UiLanguage::number(65535));
        return std::nullopt;
    }
    return port;
}

} // namespace PortText

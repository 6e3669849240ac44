// The proxy port parser on any text (UTF-8): it takes decimal integers from 0 to 65535, and
// refuses the rest with its message.
#include "engine/network/PortText.h"

#include "FuzzCheck.h"

#include <QRegularExpression>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    static const QRegularExpression digits(QStringLiteral("\\A[0-9]{1,9}\\z"));
    static const QRegularExpression anyDigit(QStringLiteral("[0-9]"));
    QString error;
    const std::optional<int> port = PortText::portFromText(text, &error);
    if (port) {
        FUZZ_CHECK(text.contains(anyDigit) && error.isEmpty(), text);
        FUZZ_CHECK(*port >= 0 && *port <= 65535, text);
        if (digits.match(text).hasMatch())
            FUZZ_CHECK(*port == text.toLongLong(), text);
    } else {
        FUZZ_CHECK(!digits.match(text).hasMatch() || text.toLongLong() > 65535, text);
        FUZZ_CHECK(error == QStringLiteral("'%1' is not a valid integer value").arg(text)
                       || error == QStringLiteral("'%1' is not a valid port number (0 to 65535)").arg(text),
                   text);
    }
    return 0;
}

// The proxy port parser on any text (UTF-8): it takes decimal integers that fit an int, and
// refuses the rest with its message.
#include "ui/main/PortText.h"

#include "FuzzCheck.h"

#include <QRegularExpression>

#include <cstddef>
#include <cstdint>
#include <stdexcept>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    static const QRegularExpression digits(QStringLiteral("\\A[0-9]{1,9}\\z"));
    static const QRegularExpression anyDigit(QStringLiteral("[0-9]"));
    try {
        const int port = PortText::portFromText(text);
        FUZZ_CHECK(text.contains(anyDigit), text);
        if (digits.match(text).hasMatch())
            FUZZ_CHECK(port == text.toLongLong(), text);
    } catch (const std::runtime_error &error) {
        FUZZ_CHECK(!digits.match(text).hasMatch(), text);
        // what() is a C string: the message ends at the text's first NUL, if it has one.
        const QString expected = QStringLiteral("'%1' is not a valid integer value").arg(text);
        FUZZ_CHECK(QString::fromUtf8(error.what()) == expected.left(expected.indexOf(QChar(0))), text);
    }
    return 0;
}

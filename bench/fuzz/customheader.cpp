// The custom header check on any name and value. Input: the name, a 0xFF byte, the value (UTF-8).
// The check is held to what it promises: a name it takes is an HTTP token (or empty) and a value
// it takes cannot end the header line; whatever else it refuses with its message.
#include "engine/network/CustomHeader.h"

#include "FuzzCheck.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {

bool isToken(const QString &name)
{
    for (const QChar c : name)
        if (c.unicode() > 0x7e || !(c.isLetterOrNumber() || std::strchr("!#$%&'*+-.^_`|~", c.toLatin1()))
            || c.unicode() == 0)
            return false;
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const qsizetype split = bytes.indexOf('\xff');
    const QString name = QString::fromUtf8(split < 0 ? bytes : bytes.left(split));
    const QString value = split < 0 ? QString() : QString::fromUtf8(bytes.mid(split + 1));

    const QString problem = CustomHeader::problem(name, value);
    const bool badName = !name.isEmpty() && !isToken(name);
    const bool badValue = value.contains(QLatin1Char('\r')) || value.contains(QLatin1Char('\n'))
        || value.contains(QChar(0));
    const QString what = QStringLiteral("name '%1', value '%2': '%3'").arg(name, value, problem);
    FUZZ_CHECK(problem.isEmpty() == (!badName && !badValue), what);
    if (badName)
        FUZZ_CHECK(problem.startsWith(QLatin1Char('\'') + name + QLatin1String("' is not a valid header name")), what);
    else if (badValue)
        FUZZ_CHECK(problem == QLatin1String("The header value may not contain line breaks or NUL characters"), what);
    return 0;
}

#include "engine/network/CustomHeader.h"

#include <QCoreApplication>
#include <QRegularExpression>

namespace CustomHeader {

QString problem(const QString &name, const QString &value)
{
    // A name is an HTTP token; neither part may end the header line early. \z, not $: $ also
    // matches before a final line break.
    static const QRegularExpression token(QStringLiteral("\\A[!#$%&'*+.^_`|~0-9A-Za-z-]+\\z"));
    static const QRegularExpression lineBreak(QStringLiteral("[\\r\\n\\x00]"));
    if (!name.isEmpty() && !token.match(name).hasMatch())
        return QCoreApplication::translate("CustomHeader",
                                           "'%1' is not a valid header name: use letters, digits and "
                                           "!#$%&'*+-.^_`|~ only")
            .arg(name);
    if (value.contains(lineBreak))
        return QCoreApplication::translate("CustomHeader",
                                           "The header value may not contain line breaks or NUL characters");
    return {};
}

} // namespace CustomHeader

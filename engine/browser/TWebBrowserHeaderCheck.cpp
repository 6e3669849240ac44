// The custom header's check, apart from the engine: it judges text the user typed, and the fuzz
// targets (bench/fuzz) call it without Qt WebEngine.
#include "engine/browser/TWebBrowser.h"

#include <QCoreApplication>
#include <QRegularExpression>

QString TWebBrowser::customHeaderProblem(const QString &name, const QString &value)
{
    // A name is an HTTP token; neither part may end the header line early. \z, not $: $ also
    // matches before a final line break.
    static const QRegularExpression token(QStringLiteral("\\A[!#$%&'*+.^_`|~0-9A-Za-z-]+\\z"));
    static const QRegularExpression lineBreak(QStringLiteral("[\\r\\n\\x00]"));
    if (!name.isEmpty() && !token.match(name).hasMatch())
        return QCoreApplication::translate("TWebBrowser",
                                           "'%1' is not a valid header name: use letters, digits and "
                                           "!#$%&'*+-.^_`|~ only")
            .arg(name);
    if (value.contains(lineBreak))
        return QCoreApplication::translate("TWebBrowser",
                                           "The header value may not contain line breaks or NUL characters");
    return {};
}

/*
 * Builds the WWW-Authenticate challenge for a route's login and checks the Authorization header a
 * client sends back, for Basic and Digest. Nothing is remembered between the two calls: both use
 * the same fixed nonce, and the expected Digest answer is computed afresh from the login and the
 * client's own fields.
 */
#include "SiteLogin.h"

#include <QCryptographicHash>
#include <QHash>

namespace {

// One nonce for the server's life: the tests need no replay protection, only a real answer.
const QByteArray kNonce = "5f1d0c8e2b7a4936a1c3e8d9b0f24a67";

// The lower-case hex text, not the raw bytes, is what goes into the next hash.
QByteArray md5Hex(const QByteArray &text)
{
    return QCryptographicHash::hash(text, QCryptographicHash::Md5).toHex();
}

// The name="value" and name=token pairs of a Digest answer.
QHash<QByteArray, QByteArray> digestFields(const QByteArray &text)
{
    // For uri="/a,b", nc=00000001 the result is uri -> /a,b and nc -> 00000001: a comma inside
    // quotes does not end the value.
    QHash<QByteArray, QByteArray> fields;
    qsizetype i = 0;
    while (i < text.size()) {
        while (i < text.size() && (text[i] == ' ' || text[i] == ','))
            ++i;
        const qsizetype equals = text.indexOf('=', i);
        if (equals < 0)
            break;
        const QByteArray name = text.mid(i, equals - i).trimmed().toLower();
        i = equals + 1;
        QByteArray value;
        if (i < text.size() && text[i] == '"') {
            for (++i; i < text.size() && text[i] != '"'; ++i) {
                // A backslash is dropped and the character after it kept, so an escaped quote does
                // not end the value.
                if (text[i] == '\\' && i + 1 < text.size())
                    ++i;
                value += text[i];
            }
            ++i;
        } else {
            const qsizetype comma = text.indexOf(',', i);
            value = text.mid(i, comma < 0 ? -1 : comma - i).trimmed();
            i = comma < 0 ? text.size() : comma;
        }
        // A name that comes twice keeps its last value.
        fields.insert(name, value);
    }
    return fields;
}

} // namespace

namespace SiteLogin {

// The scheme must be spelled exactly "Basic" or "Digest": another one is challenged as Basic here
// but checked as Digest in accepts().
QByteArray challenge(const Route::Login &login)
{
    if (login.scheme == "Digest")
        return "Digest realm=\"" + login.realm + "\", qop=\"auth\", algorithm=MD5, nonce=\"" + kNonce + '"';
    return "Basic realm=\"" + login.realm + '"';
}

bool accepts(const Route::Login &login, const QByteArray &method, const QByteArray &authorization)
{
    const qsizetype space = authorization.indexOf(' ');
    if (space < 0 || authorization.left(space).compare(login.scheme, Qt::CaseInsensitive) != 0)
        return false;
    const QByteArray rest = authorization.mid(space + 1).trimmed();
    if (login.scheme == "Basic")
        return QByteArray::fromBase64(rest) == login.user + ':' + login.password;
    const QHash<QByteArray, QByteArray> f = digestFields(rest);
    if (f.value("username") != login.user || f.value("realm") != login.realm || f.value("nonce") != kNonce
        || f.value("qop") != "auth")
        return false;
    const QByteArray ha1 = md5Hex(login.user + ':' + login.realm + ':' + login.password);
    // The method is hashed in, so an answer made for GET does not fit a POST.
    const QByteArray ha2 = md5Hex(method + ':' + f.value("uri"));
    // nc and cnonce are the client's choice and must be taken from its answer to arrive at the
    // same hash.
    const QByteArray expected =
        md5Hex(ha1 + ':' + kNonce + ':' + f.value("nc") + ':' + f.value("cnonce") + ":auth:" + ha2);
    return f.value("response") == expected;
}

} // namespace SiteLogin

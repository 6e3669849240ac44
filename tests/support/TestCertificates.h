#pragma once
// Certificates for the HTTPS tests, made at run time with the openssl command in a folder of the
// test's: an authority of the test's own, leaves it signs (any validity dates, backdated too, which
// openssl's "req -x509" cannot do), self-signed leaves, and an NSS database that trusts the
// authority, which the engine reads from $HOME/.pki/nssdb (certutil makes it).

#include <QDateTime>
#include <QString>
#include <QStringList>

class TestCertificates
{
public:
    struct Pair {
        QString certificate; // PEM files
        QString key;
    };

    // Everything goes into folder, which must exist.
    explicit TestCertificates(const QString &folder) : m_folder(folder) {}

    // The authority (its key and self-signed certificate, valid now); false with error() on failure.
    bool createAuthority(const QString &commonName);
    // A leaf for the DNS names, signed by the authority, valid from notBefore to notAfter.
    bool issue(const QString &name, const QStringList &dnsNames, const QDateTime &notBefore,
               const QDateTime &notAfter, Pair *out);
    // A leaf that signs itself, valid now.
    bool selfSigned(const QString &name, const QStringList &dnsNames, Pair *out);
    // An NSS database in home/.pki/nssdb that trusts the authority for web sites.
    bool trustAuthorityIn(const QString &home);

    QString authorityCertificate() const { return path(QStringLiteral("authority.pem")); }
    QString error() const { return m_error; }

private:
    QString path(const QString &file) const;
    bool run(const QString &program, const QStringList &arguments);
    bool writeFile(const QString &file, const QByteArray &content);

    QString m_folder;
    QString m_error;
    int m_serial = 1;
};

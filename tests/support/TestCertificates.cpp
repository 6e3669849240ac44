/*
 * Makes keys and certificates as PEM files by running openssl and certutil as child processes.
 * createAuthority comes first: issue signs with the configuration, database, serial and key it
 * leaves in the folder, and trustAuthorityIn imports its certificate, while selfSigned depends on
 * none of them. Steps are chained with &&, so the first failure stops the rest, returns false and
 * leaves its message in m_error.
 */
#include "TestCertificates.h"

#include <QDir>
#include <QFile>
#include <QProcess>

namespace {

// The form openssl ca takes for -startdate and -enddate.
QString caDate(const QDateTime &when)
{
    // The quoted Z is copied literally, so the time has to be converted to UTC first: 14:05:09 at
    // UTC+2 ends in 120509Z.
    return when.toUTC().toString(QStringLiteral("yyyyMMddHHmmss'Z'"));
}

// Two names a.test and b.test give "DNS:a.test,DNS:b.test"; an empty list gives an empty string.
QString subjectAltNames(const QStringList &dnsNames)
{
    QStringList entries;
    for (const QString &name : dnsNames)
        entries << QStringLiteral("DNS:") + name;
    return entries.join(QLatin1Char(','));
}

} // namespace

QString TestCertificates::path(const QString &file) const
{
    return QDir(m_folder).filePath(file);
}

bool TestCertificates::run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    // With error output merged in, the readAll below also picks up what the tool wrote to stderr.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    // Blocks for up to a minute; a program that cannot start also ends the wait with false. The
    // exit code means something only after a normal exit, so that is tested first. A process still
    // running is killed when the local QProcess is destroyed.
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        m_error = program + ' ' + arguments.join(' ') + ": "
            + (process.error() == QProcess::FailedToStart ? QStringLiteral("cannot start")
                                                          : QString::fromLocal8Bit(process.readAll()));
        return false;
    }
    return true;
}

bool TestCertificates::writeFile(const QString &file, const QByteArray &content)
{
    QFile out(path(file));
    // A short write counts as a failure, while empty content passes because 0 bytes written equals
    // its size.
    if (!out.open(QIODevice::WriteOnly) || out.write(content) != content.size()) {
        m_error = out.fileName() + ": " + out.errorString();
        return false;
    }
    return true;
}

bool TestCertificates::createAuthority(const QString &commonName)
{
    // The smallest configuration openssl ca signs with; the leaves bring their own extensions.
    const QByteArray config = "[ca]\ndefault_ca = test\n"
                              "[test]\ndir = " + m_folder.toUtf8() + "\n"
                              "database = $dir/index.txt\nserial = $dir/serial\nnew_certs_dir = $dir\n"
                              "certificate = $dir/authority.pem\nprivate_key = $dir/authority.key\n"
                              "default_md = sha256\npolicy = anything\nunique_subject = no\n"
                              "[anything]\ncommonName = supplied\n";
    // An empty index.txt is a database with nothing issued yet, and serial holds the next number
    // in hexadecimal. chopped(4) turns authority.pem into authority.key, the name private_key has
    // in the configuration.
    return writeFile(QStringLiteral("ca.cnf"), config) && writeFile(QStringLiteral("index.txt"), {})
        && writeFile(QStringLiteral("serial"), "1000\n")
        && run(QStringLiteral("openssl"),
               {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-sha256", "-days", "30", "-subj",
                "/CN=" + commonName, "-keyout", authorityCertificate().chopped(4) + ".key", "-out",
                authorityCertificate(), "-addext", "basicConstraints=critical,CA:TRUE", "-addext",
                "keyUsage=critical,keyCertSign,cRLSign"});
}

bool TestCertificates::issue(const QString &name, const QStringList &dnsNames, const QDateTime &notBefore,
                             const QDateTime &notAfter, Pair *out)
{
    const QString request = path(name + ".csr");
    // The paths are filled in before any command runs, so they are set even when issue returns
    // false.
    out->certificate = path(name + ".pem");
    out->key = path(name + ".key");
    const QByteArray extensions = "basicConstraints = CA:FALSE\nkeyUsage = critical,digitalSignature,keyEncipherment\n"
                                  "extendedKeyUsage = serverAuth\nsubjectAltName = "
        + subjectAltNames(dnsNames).toUtf8() + '\n';
    // The first DNS name becomes the common name, the one subject field the policy demands. The
    // alternative names come from the .ext file at signing, not from the request. -batch keeps
    // openssl from asking for confirmation, and -notext leaves the readable dump out of the PEM
    // file.
    return writeFile(name + ".ext", extensions)
        && run(QStringLiteral("openssl"), {"req", "-new", "-newkey", "rsa:2048", "-nodes", "-subj",
                                           "/CN=" + dnsNames.value(0), "-keyout", out->key, "-out", request})
        && run(QStringLiteral("openssl"),
               {"ca", "-batch", "-config", path(QStringLiteral("ca.cnf")), "-notext", "-in", request, "-out",
                out->certificate, "-startdate", caDate(notBefore), "-enddate", caDate(notAfter), "-extfile",
                path(name + ".ext")});
}

bool TestCertificates::selfSigned(const QString &name, const QStringList &dnsNames, Pair *out)
{
    out->certificate = path(name + ".pem");
    out->key = path(name + ".key");
    // One command makes both the key and the certificate, valid for 30 days from now.
    return run(QStringLiteral("openssl"),
               {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-sha256", "-days", "30", "-subj",
                "/CN=" + dnsNames.value(0), "-keyout", out->key, "-out", out->certificate, "-addext",
                "subjectAltName=" + subjectAltNames(dnsNames), "-addext", "extendedKeyUsage=serverAuth"});
}

bool TestCertificates::trustAuthorityIn(const QString &home)
{
    const QString database = QDir(home).filePath(QStringLiteral(".pki/nssdb"));
    // mkpath creates missing parents and also succeeds when the folder already exists.
    if (!QDir().mkpath(database)) {
        m_error = database + ": cannot create";
        return false;
    }
    const QString sql = QStringLiteral("sql:") + database;
    // The empty password keeps certutil from prompting. In "C,,", C trusts the authority to issue
    // server certificates; the empty fields give it no trust for mail or code signing.
    return run(QStringLiteral("certutil"), {"-N", "-d", sql, "--empty-password"})
        && run(QStringLiteral("certutil"),
               {"-A", "-d", sql, "-n", "Tolvaren test authority", "-t", "C,,", "-i", authorityCertificate()});
}

/*
 * Runs dunst with a configuration and a script written into the temporary folder. For each
 * notification the script appends a record to the file "shown", which shown() parses afresh at
 * every call, while control() runs dunstctl for the user's acts and the count. The bus name, not
 * the process alone, decides when the service is up or gone.
 */
#include "NotificationServer.h"

#include "Wait.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QFile>

namespace {

const QString ServiceName = QStringLiteral("org.freedesktop.Notifications");
// The script in start() writes these same bytes in octal, \037 and \036: change both together.
const char FieldSeparator = '\x1f';
const char RecordSeparator = '\x1e';

bool serviceOwned()
{
    const QDBusConnectionInterface *bus = QDBusConnection::sessionBus().interface();
    return bus && bus->isServiceRegistered(ServiceName).value();
}

} // namespace

bool NotificationServer::start()
{
    if (m_process.state() != QProcess::NotRunning)
        return true;
    // With the name already taken, the wait at the end would succeed at once on another service.
    if (!m_dir.isValid() || serviceOwned())
        return false;
    QFile::remove(m_dir.filePath(QStringLiteral("shown"))); // a new start, a new record
    QFile record(m_dir.filePath(QStringLiteral("record")));
    QFile config(m_dir.filePath(QStringLiteral("dunstrc")));
    // The rule's script gets the application, the summary and the body as they came.
    const QByteArray script = "#!/bin/sh\nprintf '%s\\037%s\\037%s\\037%s\\036' \"$1\" \"$2\" \"$3\" \"$DUNST_ID\" >> '"
        + m_dir.filePath(QStringLiteral("shown")).toLocal8Bit() + "'\n";
    const QByteArray rules = "[global]\n    markup = full\n[record]\n    summary = \"*\"\n    script = "
        + record.fileName().toLocal8Bit() + "\n";
    if (!record.open(QIODevice::WriteOnly) || record.write(script) != script.size() || !config.open(QIODevice::WriteOnly)
        || config.write(rules) != rules.size())
        return false;
    // Closed before dunst starts: this flushes the buffered writes, and Linux refuses to execute a
    // file still open for writing.
    record.close();
    config.close();
    record.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.setStandardOutputFile(QProcess::nullDevice());
    m_process.start(QStringLiteral("dunst"), {QStringLiteral("-config"), config.fileName()});
    if (!m_process.waitForStarted())
        return false;
    // A started process does not own the name yet; notifications sent earlier would find no
    // service.
    return Wait::until([] { return serviceOwned(); }, 20000);
}

bool NotificationServer::stop()
{
    if (m_process.state() == QProcess::NotRunning)
        return true;
    m_process.terminate();
    const bool ended = Wait::until([this] { return m_process.state() == QProcess::NotRunning; }, 10000);
    if (!ended)
        m_process.kill();
    // The name is waited for first, so also after a kill; a stop that needed the kill still
    // returns false.
    return Wait::until([] { return !serviceOwned(); }, 10000) && ended;
}

QList<NotificationServer::Shown> NotificationServer::shown() const
{
    QFile file(m_dir.filePath(QStringLiteral("shown")));
    QList<Shown> shown;
    // The script creates the file with the first notification; until then the list is empty.
    if (!file.open(QIODevice::ReadOnly))
        return shown;
    // Each record ends with the separator, so the split leaves an empty last piece. It has one
    // field instead of four and is dropped.
    for (const QByteArray &record : file.readAll().split(RecordSeparator)) {
        const QList<QByteArray> fields = record.split(FieldSeparator);
        if (fields.size() == 4)
            shown.append({QString::fromUtf8(fields[0]), QString::fromUtf8(fields[1]), QString::fromUtf8(fields[2]),
                          fields[3].toUInt()});
    }
    return shown;
}

bool NotificationServer::waitForShown(int count, int timeoutMs) const
{
    // At least count: more notifications than asked for pass too.
    return Wait::until([&] { return shown().size() >= count; }, timeoutMs);
}

int NotificationServer::displayed()
{
    QString output;
    // -1 means that dunstctl failed or printed no number; 0 is a real count.
    if (!control({QStringLiteral("count"), QStringLiteral("displayed")}, &output))
        return -1;
    bool ok = false;
    const int count = output.trimmed().toInt(&ok);
    return ok ? count : -1;
}

bool NotificationServer::control(const QStringList &arguments, QString *output)
{
    QProcess dunstctl;
    dunstctl.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    dunstctl.start(QStringLiteral("dunstctl"), arguments);
    // After a timeout the local QProcess is destroyed on return, which kills a dunstctl still
    // running.
    if (!dunstctl.waitForStarted()
        || !Wait::until([&] { return dunstctl.state() == QProcess::NotRunning; }, 10000))
        return false;
    if (output)
        *output = QString::fromUtf8(dunstctl.readAllStandardOutput());
    // The exit code means something only after a normal exit, so both are checked. The output is
    // handed over even when this returns false.
    return dunstctl.exitStatus() == QProcess::NormalExit && dunstctl.exitCode() == 0;
}

#include "ScratchMount.h"

#include <QDir>

#include <cerrno>
#include <cstring>
#include <utility>
#include <sys/mount.h>

ScratchMount ScratchMount::small(const QString &dir, qint64 bytes)
{
    return ScratchMount(dir, QStringLiteral("size=%1,mode=0777").arg(bytes), false);
}

ScratchMount ScratchMount::readOnly(const QString &dir)
{
    return ScratchMount(dir, QStringLiteral("mode=0555"), true);
}

ScratchMount::ScratchMount(const QString &dir, const QString &options, bool readOnly) : m_dir(dir)
{
    if (qEnvironmentVariable("TOLVAREN_ISOLATED") != QLatin1String("1")) {
        m_error = QStringLiteral("not in a mount namespace of the suite's own (run it through CTest or scripts/isolated)");
        return;
    }
    const QByteArray path = QDir(dir).absolutePath().toLocal8Bit();
    if (::mount("tolvaren-test", path.constData(), "tmpfs", readOnly ? MS_RDONLY : 0,
                options.toLatin1().constData())
        != 0)
        m_error = QStringLiteral("cannot mount a tmpfs over %1: %2").arg(dir, QString::fromLocal8Bit(std::strerror(errno)));
}

ScratchMount::ScratchMount(ScratchMount &&other) noexcept
    : m_dir(std::move(other.m_dir)), m_error(std::exchange(other.m_error, QStringLiteral("moved")))
{
}

ScratchMount::~ScratchMount()
{
    // Lazily: a file the engine still holds open must not keep the test's folder mounted.
    if (m_error.isEmpty())
        ::umount2(QDir(m_dir).absolutePath().toLocal8Bit().constData(), MNT_DETACH);
}

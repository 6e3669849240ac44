#include "engine/files/TFileWriter.h"

#include <QFileInfo>
#include <QSaveFile>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <unistd.h>
#endif

namespace {

// The temporary file's bytes on the disk, not in a cache: a file system that allocates late says
// here that it has no room. Where syncing is not supported, the checks before it stand.
bool syncToDisk(QSaveFile &file)
{
#ifdef Q_OS_UNIX
    if (::fsync(file.handle()) == 0)
        return true;
    return errno == EINVAL || errno == ENOTSUP;
#else
    Q_UNUSED(file);
    return true;
#endif
}

} // namespace

TFileWriter::TFileWriter(QObject *parent) : QObject(parent)
{
    m_pool.setMaxThreadCount(1);
}

TFileWriter::~TFileWriter()
{
    m_pool.waitForDone();
}

void TFileWriter::write(const QString &fileName, const QByteArray &bytes, std::function<void(bool ok)> done)
{
    m_pool.start([this, fileName, bytes, done = std::move(done)] {
        const bool ok = writeNow(fileName, bytes);
        // Posted to this object: dropped with it if it goes before the report is handled.
        QMetaObject::invokeMethod(this, [done, ok] { done(ok); }, Qt::QueuedConnection);
    });
}

bool TFileWriter::writeNow(const QString &fileName, const QByteArray &bytes)
{
    QSaveFile file(fileName);
    // Unbuffered: a write that finds no room fails here, not in a flush that commit() ignores.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return false;
    // Each check failed discards the temporary file (cancelWriting(), then the destructor).
    if (file.write(bytes) != bytes.size() || !file.flush() || !syncToDisk(file) || file.size() != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    if (!file.commit())
        return false;
    return QFileInfo(fileName).size() == bytes.size();
}

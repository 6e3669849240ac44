#include "engine/preferences/TPreferencesFile.h"

#include <QSaveFile>

TPreferencesFile::TPreferencesFile(QObject *parent) : QObject(parent)
{
    // One writer: files are written, and reported, in the order of the calls.
    m_pool.setMaxThreadCount(1);
}

TPreferencesFile::~TPreferencesFile()
{
    m_pool.waitForDone();
}

void TPreferencesFile::write(const QString &fileName, const QByteArray &bytes)
{
    m_pool.start([this, fileName, bytes] {
        const bool ok = writeNow(fileName, bytes);
        // Posted to this object: dropped with it if it goes before the report is handled.
        QMetaObject::invokeMethod(this, [this, ok] { emit written(ok); }, Qt::QueuedConnection);
    });
}

bool TPreferencesFile::writeNow(const QString &fileName, const QByteArray &bytes)
{
    // Through a temporary file beside the target: a failure leaves no half-written file behind.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // A failed write makes commit() fail and discard the temporary file.
    file.write(bytes);
    return file.commit();
}

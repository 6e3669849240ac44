#pragma once
// Writes preference files off the UI thread, one after another, and reports each on the UI thread
// in the order they were asked for. A file is written whole or not at all: it replaces the old one
// only once every byte is on disk.

#include <QObject>
#include <QThreadPool>

class TPreferencesFile : public QObject
{
    Q_OBJECT
public:
    explicit TPreferencesFile(QObject *parent = nullptr);
    // Waits for the file being written, so no report is lost half-way.
    ~TPreferencesFile() override;

    // UI thread; written() follows later, never inside the call.
    void write(const QString &fileName, const QByteArray &bytes);

    // The writing, done on the calling thread: true once fileName holds exactly bytes.
    static bool writeNow(const QString &fileName, const QByteArray &bytes);

signals:
    void written(bool ok);

private:
    QThreadPool m_pool;
};

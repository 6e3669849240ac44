#pragma once
// Writes the files the user asks for (preferences, snapshots, PDFs) whole or not at all: through a
// temporary file beside the target that replaces it only once every byte is on disk, each step
// checked (Qt 6.4's QSaveFile commits a file whose flush failed). A failure leaves no file of its
// own at the path, and a file already there as it was.
// write() runs off the UI thread, one file after another, and reports each on the thread that made
// the writer, in the order they were asked for; writeNow() writes on the calling thread.

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QThreadPool>

#include <functional>

class TFileWriter : public QObject
{
    Q_OBJECT
public:
    explicit TFileWriter(QObject *parent = nullptr);
    // Waits for the file being written, so none is left half-way.
    ~TFileWriter() override;

    // done(ok) follows on this object's thread, never inside the call; dropped with the writer.
    void write(const QString &fileName, const QByteArray &bytes, std::function<void(bool ok)> done);

    // True once fileName holds exactly bytes.
    static bool writeNow(const QString &fileName, const QByteArray &bytes);

private:
    QThreadPool m_pool;
};

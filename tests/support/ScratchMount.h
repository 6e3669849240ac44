#pragma once
// A file system of the test's own over a folder: a small one that fills up, or a read-only one.
// Only where the suite runs in a mount namespace of its own (scripts/isolated, as CTest runs every
// suite), so that nothing stays mounted on the machine however the test ends; elsewhere, and where
// the mount is refused, error() says why and the test skips. Unmounted when it goes.

#include <QString>

class ScratchMount
{
public:
    // An empty tmpfs of bytes over dir (which must exist).
    static ScratchMount small(const QString &dir, qint64 bytes);
    // An empty read-only tmpfs over dir.
    static ScratchMount readOnly(const QString &dir);

    ScratchMount(ScratchMount &&other) noexcept;
    ScratchMount &operator=(ScratchMount &&) = delete;
    ~ScratchMount();

    bool isMounted() const { return m_error.isEmpty(); }
    QString error() const { return m_error; }

private:
    ScratchMount(const QString &dir, const QString &options, bool readOnly);

    QString m_dir;
    QString m_error;
};

// Skips the test when the mount could not be made, saying why.
#define SCRATCH_MOUNT_OR_SKIP(mount)                                                              \
    do {                                                                                          \
        if (!(mount).isMounted())                                                                 \
            QSKIP(qPrintable((mount).error()));                                                   \
    } while (false)

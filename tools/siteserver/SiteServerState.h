#pragma once

// Internal to the site server: what SiteServer and its connections share.
// Not for the tests; they only see SiteServer.h.

#include "SiteServer.h"

#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>

namespace SiteServerDetail {

constexpr qint64 kPieceSize = 64 * 1024;

using HeaderList = QList<QPair<QByteArray, QByteArray>>;

// 64-byte lines, so every 64 KiB piece starts at the same point of the pattern
// and byte n of any generated body is the same.
inline const QByteArray &fillerPiece()
{
    static const QByteArray piece = [] {
        const QByteArray line = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ+\n";
        static_assert(kPieceSize % 64 == 0);
        Q_ASSERT(line.size() == 64);
        return line.repeated(kPieceSize / 64);
    }();
    return piece;
}

inline const QByteArray *findHeader(const HeaderList &headers, const QByteArray &name)
{
    for (const auto &h : headers) {
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return &h.second;
    }
    return nullptr;
}

} // namespace SiteServerDetail

// Everything both threads touch. Only routes and requests change after
// construction, and those only under the mutex.
struct SiteServerState {
    QString siteRoot;
    QHash<QByteArray, QString> hostDirs;
    mutable QMutex mutex;
    QList<QPair<QByteArray, Route>> routes;
    QList<RecordedRequest> requests;

    // Also counts the route's broken answers: once its drops are used up, it answers in full.
    bool findRoute(const QByteArray &path, const QByteArray &host, Route *out)
    {
        QMutexLocker lock(&mutex);
        Route *anyHost = nullptr, *found = nullptr;
        for (auto &entry : routes) {
            if (entry.first != path)
                continue;
            if (entry.second.host == host) {
                found = &entry.second;
                break;
            }
            if (entry.second.host.isEmpty())
                anyHost = &entry.second;
        }
        if (!found)
            found = anyHost;
        if (!found)
            return false;
        *out = *found;
        if (found->dropAfterBytes >= 0 && found->drops-- <= 0)
            out->dropAfterBytes = -1;
        return true;
    }

    // The file to serve, or empty when the host is unknown, the file is
    // missing or the path tries to leave the site's folder. What a site does
    // not have itself (its style sheet, script, icon) comes from "shared".
    QString resolveFile(const QByteArray &host, const QByteArray &rawPath) const
    {
        const auto dir = hostDirs.constFind(host);
        if (dir == hostDirs.cend() || !rawPath.startsWith('/'))
            return {};
        const QByteArray decoded = QByteArray::fromPercentEncoding(rawPath);
        if (decoded.contains('\\') || decoded.contains('\0'))
            return {};
        for (const QByteArray &segment : decoded.split('/')) {
            if (segment == "..")
                return {};
        }
        const QString own = fileIn(*dir, QString::fromUtf8(decoded));
        return own.isEmpty() ? fileIn(QStringLiteral("shared"), QString::fromUtf8(decoded)) : own;
    }

    QString fileIn(const QString &folder, const QString &path) const
    {
        const QString base = QFileInfo(QDir(siteRoot).filePath(folder)).canonicalFilePath();
        if (base.isEmpty())
            return {};
        QFileInfo info(base + path);
        if (info.isDir())
            info.setFile(info.filePath() + QStringLiteral("/index.html"));
        // Canonical paths also catch a symlink that points outside the site.
        const QString real = info.canonicalFilePath();
        if (real.isEmpty() || !info.isFile() || !real.startsWith(base + QLatin1Char('/')))
            return {};
        return real;
    }
};

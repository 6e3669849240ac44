#include "TreeUsage.h"

#include "AppProcess.h"

#include <QFile>
#include <QList>

#include <unistd.h>

namespace TreeUsage {

qint64 privateKiB(qint64 pid)
{
    QFile file(QStringLiteral("/proc/%1/smaps_rollup").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    qint64 total = 0;
    for (const QByteArray &line : file.readAll().split('\n'))
        if (line.startsWith("Private_Clean:") || line.startsWith("Private_Dirty:"))
            total += line.simplified().split(' ').value(1).toLongLong();
    return total;
}

qint64 treePrivateKiB(qint64 pid)
{
    qint64 total = privateKiB(pid);
    for (qint64 child : AppProcess::descendantsOf(pid))
        total += privateKiB(child);
    return total;
}

namespace {

double cpuSeconds(qint64 pid)
{
    QFile file(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    // The command name in parentheses may hold spaces: the fields are counted after its end.
    const QByteArray stat = file.readAll();
    const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
    // utime, stime, cutime, cstime: fields 14 to 17, here 11 to 14 (state is the first).
    qint64 ticks = 0;
    for (int i = 11; i <= 14; ++i)
        ticks += fields.value(i).toLongLong();
    return double(ticks) / double(sysconf(_SC_CLK_TCK));
}

} // namespace

double treeCpuSeconds(qint64 pid)
{
    double total = cpuSeconds(pid);
    for (qint64 child : AppProcess::descendantsOf(pid))
        total += cpuSeconds(child);
    return total;
}

} // namespace TreeUsage

#pragma once
// What a process tree costs: its distinct (private) pages, which do not move when other engine
// processes on the machine map the same files as PSS does, and the CPU time its processes used.

#include <QList>
#include <QtGlobal>

namespace TreeUsage {

// Private_Clean + Private_Dirty of pid, in KiB (0 once it has ended).
qint64 privateKiB(qint64 pid);
// The same for pid and every process started from it.
qint64 treePrivateKiB(qint64 pid);
// User + system time of pid and every process started from it, with what the children they have
// reaped used (the zygote reaps the renderers that end), in seconds.
double treeCpuSeconds(qint64 pid);

} // namespace TreeUsage

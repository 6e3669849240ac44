#pragma once
// Test-only access to the engine application object: what a restart starts, and what it started.
// The program never links this. UI thread.

#include <QString>
#include <QStringList>

class TEngine;

class TEngineProbe
{
public:
    // The program a restart starts instead of this one, and its arguments in place of this one's.
    static void setRestartCommand(TEngine &engine, const QString &program, const QStringList &arguments);
    // The process the last restart started, 0 before.
    static qint64 restartedPid(const TEngine &engine);
};

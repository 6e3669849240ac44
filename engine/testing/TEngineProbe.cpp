#include "engine/testing/TEngineProbe.h"

#include "engine/process/TEngine.h"

void TEngineProbe::setRestartCommand(TEngine &engine, const QString &program, const QStringList &arguments)
{
    engine.m_restartProgram = program;
    engine.m_restartArguments = arguments;
}

qint64 TEngineProbe::restartedPid(const TEngine &engine)
{
    return engine.m_restartedPid;
}

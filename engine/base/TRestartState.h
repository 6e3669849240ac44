#pragma once
// What a program started anew for a proxy takes over from the one before it.

#include <QString>
#include <QStringList>

// What no switch may carry: the system's proxy, the custom header.
struct TCarriedOver {
    bool systemProxy = false;
    QString headerName;
    QString headerValue;
    bool operator==(const TCarriedOver &other) const
    {
        return systemProxy == other.systemProxy && headerName == other.headerName && headerValue == other.headerValue;
    }
};

// What the old program hands the new one.
struct TRestartState {
    QStringList proxySwitches; // the engine's, in place of those in force
    TCarriedOver carried;
};

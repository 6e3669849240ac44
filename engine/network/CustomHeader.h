#pragma once
// The custom header's check, apart from the engine: it judges text the user typed, and the fuzz
// targets (bench/fuzz) call it without Qt WebEngine. Pure; any thread.

#include <QString>

namespace CustomHeader {

// Why a header cannot be sent (naming the part at fault), or empty when it can.
QString problem(const QString &name, const QString &value);

} // namespace CustomHeader

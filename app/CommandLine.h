#pragma once
// The program's own command line, read before the application object exists so that --help and
// --version answer without a display and without starting the engine. Qt's own options are left
// for the application object, and whatever follows --webEngineArgs for the engine (Qt WebEngine
// hands Chromium only the arguments after that switch). Browser process only: the engine's
// sub-processes get Chromium's command lines, which are never read here.

#include <QString>
#include <QStringList>

namespace CommandLine {

enum class Action { Run, ShowHelp, ShowVersion, Refuse };

struct Outcome {
    Action action = Action::Run;
    QString error; // for Refuse: what is wrong, in one line
};

// arguments: the command line without the program's name.
Outcome parse(const QStringList &arguments);

QString usage();
// "Tolvaren <version>", then the Qt WebEngine and Chromium versions it runs on.
QString version();

// What main() does with its command line before anything else: prints the help or the version
// (stdout, exit code 0) or the error and the usage (stderr, exit code 2) and returns that exit
// code, or returns -1 when the program is to run.
int answer(int argc, char **argv);

} // namespace CommandLine

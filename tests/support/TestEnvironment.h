#pragma once
// What every suite shares: the local demo site on 127.0.0.1 with the agency's hosts pointed at it,
// the engine started the way the program starts it, and small waits for the engine.

#include "SiteServer.h"
#include "app/Startup.h"

#include <QString>
#include <QTest>

class TEngine;

namespace TestEnvironment {

QString siteDir();
// The agency's hosts, from the program's site addresses.
QByteArray homeHost();
QByteArray storeHost();
QByteArray accountHost();
// A host of another site than the agency's (so its frames run in a process of their own), sent to
// the same server; it has no folder, only the routes a test adds.
QByteArray otherSiteHost();

// The running site server of this test process (started by TOLVAREN_TEST_MAIN).
SiteServer &site();
// The started engine of this test process (TOLVAREN_TEST_MAIN hands it over with useEngine).
TEngine &engine();
void useEngine(TEngine &engine);
// Starts the site and sends the agency's hosts (and nothing else) to it; before the engine starts.
void startSite();
// The same on a given port; false (and nothing started) when the site cannot listen there.
bool startSiteOn(quint16 port);
// Chromium's host rules for a server on port: the agency's hosts go there, every other host fails.
QByteArray hostRules(quint16 port);
// More "MAP host target" rules, kept ahead of the rule that fails every other host; a suite adds
// them before startSite().
void addHostRule(const QByteArray &host, const QByteArray &target);

// Waits until the site has seen a request for path on host (any host when empty).
bool waitForRequest(const QByteArray &path, const QByteArray &host = {}, int timeoutMs = 20000);

// The program speaking the language of the locale lang (e.g. "fa_IR.UTF-8") for as long as this
// lives, installed as start-up installs it from the environment (LANGUAGE, LC_ALL and LC_MESSAGES
// cleared); English under C.UTF-8 again once it goes. Windows made meanwhile speak it.
class InLanguage
{
public:
    explicit InLanguage(const QByteArray &lang);
    ~InLanguage();
    InLanguage(const InLanguage &) = delete;
    InLanguage &operator=(const InLanguage &) = delete;
};

} // namespace TestEnvironment

// A Qt Test main that starts the engine as the program does, after beforeEngine (which starts the
// site); the test binary is also the engine's sub-process executable.
#define TOLVAREN_TEST_MAIN_WITH(TestObject, beforeEngine)                                        \
    int main(int argc, char **argv)                                                               \
    {                                                                                             \
        return Startup::runWithEngine(                                                            \
            argc, argv,                                                                           \
            [&](TEngine &engine) {                                                                \
                TestEnvironment::useEngine(engine);                                               \
                TestObject tc;                                                                    \
                QTEST_SET_MAIN_SOURCE_PATH                                                        \
                return QTest::qExec(&tc, argc, argv);                                             \
            },                                                                                    \
            beforeEngine);                                                                        \
    }

#define TOLVAREN_TEST_MAIN(TestObject) TOLVAREN_TEST_MAIN_WITH(TestObject, &TestEnvironment::startSite)

// A Qt Test main for suites that run the program as a process of its own: no engine in the test
// process, only the local site.
#define TOLVAREN_PROCESS_TEST_MAIN(TestObject)                                                    \
    int main(int argc, char **argv)                                                               \
    {                                                                                             \
        QCoreApplication app(argc, argv);                                                         \
        TestEnvironment::startSite();                                                             \
        TestObject tc;                                                                            \
        QTEST_SET_MAIN_SOURCE_PATH                                                                \
        return QTest::qExec(&tc, argc, argv);                                                     \
    }

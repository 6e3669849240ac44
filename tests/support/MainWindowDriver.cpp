#include "MainWindowDriver.h"

#include "PageDriver.h"
#include "TestEnvironment.h"
#include "Wait.h"
#include "engine/testing/TChromiumProbe.h"
#include "ui/main/TMainWindowFrm.h"

#include <QTest>
#include <QWebEnginePage>
#include <QWebEngineView>

namespace MainWindowDriver {

bool showAndWaitForHome(TMainWindowFrm *window, int timeoutMs)
{
    window->show();
    auto view = [window] { return TChromiumProbe::mainView(*window->browser()); };
    auto showsHome = [&] { return view() && view()->page()->url().host().toLatin1() == TestEnvironment::homeHost(); };
    return Wait::windowExposed(window)
        && TestEnvironment::waitForRequest("/", TestEnvironment::homeHost(), timeoutMs)
        && Wait::until(showsHome, timeoutMs)
        && PageDriver::waitForLoaded(view()->page(), timeoutMs);
}

} // namespace MainWindowDriver

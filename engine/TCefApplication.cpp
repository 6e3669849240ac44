#include "engine/TCefApplication.h"

#include "engine/EngineFiles.h"
#include "engine/EngineSwitches.h"
#include "engine/TProxySwitches.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QNetworkProxy>
#include <QQuickWindow>
#include <QWebEngineProfile>

#include <memory>
#include <time.h>

TCefApplication *EngineApp = nullptr;

namespace QtWebEngineCore {
// The engine's process entry, exported by QtWebEngineCore; Qt's own helper executable is a thin
// wrapper around it, and this executable plays that helper's part.
int processMain(int argc, const char **argv);
}

namespace sandbox {
struct tm *localtime_override(const time_t *timep);
struct tm *localtime_r_override(const time_t *timep, struct tm *result);
}

#ifdef Q_OS_LINUX
// A sandboxed renderer cannot read the zone files; the engine answers localtime for it over IPC.
// Qt's helper executable installs the same hooks; outside the sandbox they call through to libc.
extern "C" {
Q_DECL_EXPORT struct tm *localtime(const time_t *timep)
{
    return sandbox::localtime_override(timep);
}
Q_DECL_EXPORT struct tm *localtime_r(const time_t *timep, struct tm *result)
{
    return sandbox::localtime_r_override(timep, result);
}
}
#endif

TCefApplication::TCefApplication(int argc, char **argv)
    : m_argc(argc), m_argv(argv),
      m_processType(EngineSwitches::processType(argc, argv)),
      m_switches(EngineSwitches::programSwitches(EngineSwitches::sandboxAvailable()))
{
}

TCefApplication::~TCefApplication()
{
    // Every page must be gone before its profile; the window closes its browsers before this.
    delete m_profile;
}

int TCefApplication::RunSubProcess()
{
    const std::vector<std::string> args = EngineSwitches::withSwitches(m_argc, m_argv, m_switches);
    // The engine rewrites argv to set the process title, so Qt gets a copy of its own.
    std::vector<std::unique_ptr<char[]>> storage;
    std::vector<char *> qtArgv;
    std::vector<const char *> engineArgv;
    for (const std::string &arg : args) {
        storage.emplace_back(new char[arg.size() + 1]);
        std::copy(arg.c_str(), arg.c_str() + arg.size() + 1, storage.back().get());
        qtArgv.push_back(storage.back().get());
        engineArgv.push_back(arg.c_str());
    }
    qtArgv.push_back(nullptr);
    engineArgv.push_back(nullptr);
    int qtArgc = int(args.size());
    QCoreApplication app(qtArgc, qtArgv.data());
    return QtWebEngineCore::processMain(int(args.size()), engineArgv.data());
}

void TCefApplication::PrepareBrowserProcess()
{
    // Every sub-process of the engine is this executable.
    QString self = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    if (self.isEmpty() && m_argc > 0)
        self = QFileInfo(QFile::decodeName(m_argv[0])).absoluteFilePath();
    if (!self.isEmpty())
        qputenv("QTWEBENGINEPROCESS_PATH", QFile::encodeName(self));
    // Qt WebEngine drops the switches after --webEngineArgs once this variable is set, as it is
    // here for the program's own: they join it instead, after the user's.
    const QByteArray flags = EngineSwitches::appendToFlags(qgetenv("QTWEBENGINE_CHROMIUM_FLAGS"),
                                                           EngineSwitches::commandLineSwitches(m_argc, m_argv));
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", EngineSwitches::appendToFlags(flags, m_switches));
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    // The program keeps nothing between runs, not even compiled shaders.
    QCoreApplication::setAttribute(Qt::AA_DisableShaderDiskCache);
}

namespace {
// Read once, when the engine starts; on Linux the engine builds no accessibility tree without it.
// Elsewhere it follows Qt's own accessibility, which turns on when an assistive technology asks.
const char *const LinuxAccessibilityVariable = "QTWEBENGINE_ENABLE_LINUX_ACCESSIBILITY";
} // namespace

void TCefApplication::EnableAccessibility()
{
    if (IsSubProcess() || m_profile || qEnvironmentVariableIsSet(LinuxAccessibilityVariable))
        return;
    qputenv(LinuxAccessibilityVariable, "1");
    m_accessibilitySetHere = true;
}

bool TCefApplication::AccessibilityEnabled() const
{
#ifdef Q_OS_LINUX
    return qEnvironmentVariableIsSet(LinuxAccessibilityVariable);
#else
    return true;
#endif
}

bool TCefApplication::StartMainProcess()
{
    if (IsSubProcess())
        return false;
    m_startError = EngineFiles::problemHere();
    if (!m_startError.isEmpty())
        return false;
    // Direct connections unless the user picks a proxy: the system's proxy settings are not used.
    QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
    // The program's switches keep the engine's compositing off the GPU, so its frames are made in
    // software. Qt Quick's software renderer shows them as they come; its default would upload
    // each frame and compose the whole window through OpenGL, which without a GPU is one more
    // software renderer and makes every paint of the window several times slower. A renderer
    // the user chose is kept.
    if (!qEnvironmentVariableIsSet("QT_QUICK_BACKEND") && !qEnvironmentVariableIsSet("QSG_RHI_BACKEND"))
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    // No storage name: off the record, so cache and cookies stay in memory.
    m_profile = new QWebEngineProfile(this);
    m_profile->setHttpCacheType(QWebEngineProfile::MemoryHttpCache);
    m_profile->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
    m_contextInitialized = true;
    return true;
}

QStringList TCefApplication::EngineSwitchesInForce() const
{
    return ProxySwitches::split(QString::fromLocal8Bit(qgetenv("QTWEBENGINE_CHROMIUM_FLAGS")));
}

bool TCefApplication::RestartWithProxySwitches(const QStringList &proxySwitches) const
{
    QProcess process;
    process.setProgram(QCoreApplication::applicationFilePath());
    process.setArguments(QCoreApplication::arguments().mid(1));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The new program asks the desktop itself whether a screen reader is on.
    if (m_accessibilitySetHere)
        environment.remove(QString::fromLatin1(LinuxAccessibilityVariable));
    // Only what an engine can read at start: never a user name or password.
    environment.insert(QStringLiteral("QTWEBENGINE_CHROMIUM_FLAGS"),
                       ProxySwitches::join(ProxySwitches::replaced(EngineSwitchesInForce(), proxySwitches)));
    process.setProcessEnvironment(environment);
    return process.startDetached();
}

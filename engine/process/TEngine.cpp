#include "engine/process/TEngine.h"

#include "engine/process/TRestart.h"

#include "engine/language/AcceptLanguage.h"
#include "engine/process/EngineFiles.h"
#include "engine/process/EngineFonts.h"
#include "engine/base/EngineSwitches.h"
#include "engine/network/ProxySwitches.h"
#include "engine/language/UiLanguage.h"

#include <QCoreApplication>
#include <QDir>
#include <QDeadlineTimer>
#include <QNetworkProxyFactory>
#include <QTimer>
#include <QFile>
#include <QLocale>
#include <QLoggingCategory>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QNetworkProxy>
#include <QQuickWindow>
#include <QVersionNumber>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QtWebEngineCore/qtwebenginecoreglobal.h>
#include <QtWebEngineCore/qtwebenginecoreversion.h>

#include <memory>
#ifdef Q_OS_UNIX
#include <signal.h>
#endif
#include <time.h>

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

TEngine::TEngine(int argc, char **argv)
    : m_argc(argc), m_argv(argv),
      m_processType(EngineSwitches::processType(argc, argv)),
      m_switches(EngineSwitches::programSwitches(EngineSwitches::sandboxAvailable()))
{
    for (int i = 1; i < argc; ++i)
        m_arguments << QString::fromLocal8Bit(argv[i]);
}

TEngine::~TEngine()
{
    // Every page must be gone before its profile; the window closes its browsers before this.
    delete m_profile;
}

int TEngine::runSubProcess()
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

void TEngine::prepareBrowserProcess()
{
    // Before the engine starts any sub-process, which must not see the variable.
    m_carried = Restart::takeCarried(&m_carriedFile);
    // Every sub-process of the engine is this executable.
    QString self = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    if (self.isEmpty() && m_argc > 0)
        self = QFileInfo(QFile::decodeName(m_argv[0])).absoluteFilePath();
    if (!self.isEmpty())
        qputenv("QTWEBENGINEPROCESS_PATH", QFile::encodeName(self));
    // Before fontconfig is first read, here (Qt's fonts) or in the engine's processes.
    EngineFonts::useFolder(EngineFonts::folder(self));
    // Qt WebEngine drops the switches after --webEngineArgs once this variable is set, as it is
    // here for the program's own: they join it instead, after the user's.
    const QByteArray flags = EngineSwitches::appendToFlags(qgetenv("QTWEBENGINE_CHROMIUM_FLAGS"),
                                                           EngineSwitches::commandLineSwitches(m_argc, m_argv));
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", EngineSwitches::appendToFlags(flags, m_switches));
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    // The engine reports its graphics set-up and every switch at start; a desktop program says
    // nothing unless asked. QT_LOGGING_RULES comes after these rules, so it can still ask.
    QLoggingCategory::setFilterRules(QStringLiteral("qt.webenginecontext.info=false"));
    // The program keeps nothing between runs, not even compiled shaders: Qt's, and Mesa's own
    // (Debian 13's Mesa writes one under ~/.cache), which every process of the engine inherits.
    QCoreApplication::setAttribute(Qt::AA_DisableShaderDiskCache);
    if (!qEnvironmentVariableIsSet("MESA_SHADER_CACHE_DISABLE"))
        qputenv("MESA_SHADER_CACHE_DISABLE", "true");
}

namespace {
// Read once, when the engine starts, and on Linux only (elsewhere the engine follows Qt's own
// accessibility). The engine builds pages' accessibility trees only while Qt's accessibility is on,
// and then: 6.4 when the variable is set at all, "0" included; later engines unless it is set to
// anything but "1" (checked on 6.4.2, 6.8.2 and 6.10.2). Qt 6.8 turns its own accessibility on
// whenever the desktop's accessibility bus runs, screen reader or not.
const char *const LinuxAccessibilityVariable = "QTWEBENGINE_ENABLE_LINUX_ACCESSIBILITY";

// Whether the running engine builds the trees unless the variable refuses them: not 6.4, but 6.8
// and later (6.5 to 6.7, not checked, are taken to read it as 6.8 does).
bool treesUnlessRefused()
{
    return QVersionNumber::fromString(QLatin1String(qWebEngineVersion())) >= QVersionNumber(6, 5);
}
} // namespace

void TEngine::setPageAccessibility(bool assistiveTechnologyActive)
{
    if (isSubProcess() || m_profile || m_accessibilitySetHere)
        return;
    if (qEnvironmentVariableIsSet(LinuxAccessibilityVariable))
        m_accessibilityAsGiven = qgetenv(LinuxAccessibilityVariable);
    const bool on = m_accessibilityAsGiven ? *m_accessibilityAsGiven == "1" : assistiveTechnologyActive;
    if (on)
        qputenv(LinuxAccessibilityVariable, "1");
    else if (treesUnlessRefused())
        qputenv(LinuxAccessibilityVariable, "0");
    else
        qunsetenv(LinuxAccessibilityVariable);
    m_accessibilitySetHere = true;
}

bool TEngine::startMainProcess()
{
    if (isSubProcess())
        return false;
    m_startError = EngineFiles::problemHere();
    if (!m_startError.isEmpty())
        return false;
    // An application proxy, even none, would outrank proxy switches the engine starts with, so
    // there is none then.
    m_startProxy = ProxySwitches::atStart(EngineSwitches::inForce(), m_carried.systemProxy);
    if (!m_startProxy.fromSwitches && m_startProxy.settings.type == ProxyType::System)
        QNetworkProxyFactory::setUseSystemConfiguration(true);
    else if (!m_startProxy.fromSwitches)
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
    // The engine still makes folders under the profile's paths (the home's data folder by default)
    // once sites use their storage: they go to a private folder, removed at exit.
    m_profileFolder = std::make_unique<QTemporaryDir>(QDir(QDir::tempPath()).filePath(QStringLiteral("tolvaren-XXXXXX")));
    if (m_profileFolder->isValid()) {
        m_profile->setPersistentStoragePath(m_profileFolder->filePath(QStringLiteral("storage")));
        m_profile->setCachePath(m_profileFolder->filePath(QStringLiteral("cache")));
    }
    m_profile->setHttpCacheType(QWebEngineProfile::MemoryHttpCache);
    m_profile->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
    // Pages that declare no encoding are read as UTF-8, as the agency's are written; the engine's
    // own default is Latin-1. Every page of the profile, pop-ups included, inherits these.
    QWebEngineSettings *settings = m_profile->settings();
    settings->setDefaultTextEncoding(QStringLiteral("UTF-8"));
    // Pages that name no font of their own read like the window around them.
    settings->setFontFamily(QWebEngineSettings::StandardFont, QString::fromLatin1(EngineFonts::PageFamily));
    settings->setFontFamily(QWebEngineSettings::SansSerifFont, QString::fromLatin1(EngineFonts::PageFamily));
    // Sites answer in the user's languages; the engine sends none of its own.
    m_profile->setHttpAcceptLanguage(AcceptLanguage::fromUiLanguages(QLocale::system().uiLanguages()));
#if QTWEBENGINECORE_VERSION >= QT_VERSION_CHECK(6, 8, 0)
    // The user is asked at every request: the profile keeps no site's answer.
    m_profile->setPersistentPermissionsPolicy(QWebEngineProfile::PersistentPermissionsPolicy::AskEveryTime);
#endif
    m_contextInitialized = true;
    // The old program waits for this: the new one runs.
    if (!m_carriedFile.isEmpty())
        QFile::remove(std::exchange(m_carriedFile, QString()));
    return true;
}

namespace {

// True while pid runs; a process that ended and waits to be reaped does not count.
bool running(qint64 pid)
{
#ifdef Q_OS_LINUX
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray line = stat.readAll();
    const int state = line.lastIndexOf(')') + 2;
    return state < line.size() && line.at(state) != 'Z';
#else
    Q_UNUSED(pid);
    return true;
#endif
}

} // namespace

void TEngine::restart(const TRestartState &state, std::function<void(bool, const QString &)> done)
{
    auto finish = [this, done](bool ok, const QString &error) {
        QMetaObject::invokeMethod(this, [done, ok, error] { done(ok, error); }, Qt::QueuedConnection);
    };
    QString error;
    const QString carriedFile = Restart::writeCarried(state.carried, &error);
    if (carriedFile.isEmpty()) {
        finish(false, error);
        return;
    }
    QProcess process;
    process.setProgram(m_restartProgram.isEmpty() ? QCoreApplication::applicationFilePath() : m_restartProgram);
    process.setArguments(Restart::arguments(m_restartProgram.isEmpty() ? m_arguments : m_restartArguments));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The new program asks the desktop itself whether a screen reader is on, or reads the user's
    // own setting as it was given.
    if (m_accessibilityAsGiven)
        environment.insert(QString::fromLatin1(LinuxAccessibilityVariable), QString::fromLocal8Bit(*m_accessibilityAsGiven));
    else if (m_accessibilitySetHere)
        environment.remove(QString::fromLatin1(LinuxAccessibilityVariable));
    // Only what an engine can read at start: never a user name or password.
    environment.insert(QStringLiteral("QTWEBENGINE_CHROMIUM_FLAGS"),
                       EngineSwitches::join(Restart::engineSwitches(EngineSwitches::inForce(), state.proxySwitches)));
    environment.insert(QString::fromLatin1(Restart::CarryVariable), carriedFile);
    process.setProcessEnvironment(environment);
    qint64 pid = 0;
    if (!process.startDetached(&pid)) {
        QFile::remove(carriedFile);
        finish(false, process.errorString());
        return;
    }
    m_restartedPid = pid;
    // The new program deletes the file once its engine runs; ended before that, it failed.
    auto *poll = new QTimer(this);
    poll->start(50);
    connect(poll, &QTimer::timeout, this, [poll, deadline = QDeadlineTimer(30000), pid, carriedFile, done] {
        const bool started = !QFile::exists(carriedFile);
        const bool alive = running(pid);
        if (!started && alive && !deadline.hasExpired())
            return;
        poll->stop();
        poll->deleteLater();
        if (started && alive) {
            done(true, QString());
            return;
        }
        QFile::remove(carriedFile);
#ifdef Q_OS_UNIX
        // Two programs would fight over the user's session.
        if (alive)
            ::kill(pid_t(pid), SIGTERM);
#endif
        done(false, alive ? QCoreApplication::translate("TEngine",
                                                        "it did not come up within %1 seconds")
                                .arg(UiLanguage::number(30))
                          : QCoreApplication::translate("TEngine", "it ended at start"));
    });
}

#include "TestEnvironment.h"

#include "Wait.h"
#include "engine/language/UiLanguage.h"
#include "ui/mainwindow/SiteUrls.h"

#include <QUrl>
#include <memory>

namespace TestEnvironment {

namespace {
std::unique_ptr<SiteServer> g_site;
TEngine *g_engine = nullptr;
QByteArray g_extraRules; // ", MAP host target" each

QByteArray hostOf(const char *url)
{
    return QUrl(QString::fromLatin1(url)).host().toLatin1();
}
} // namespace

QString siteDir()
{
    return QStringLiteral(TOLVAREN_SITE_DIR);
}

QByteArray homeHost() { return hostOf(HomeSiteUrl); }
QByteArray storeHost() { return hostOf(StoreSiteUrl); }
QByteArray accountHost() { return hostOf(AccountSiteUrl); }
QByteArray otherSiteHost() { return "elsewhere.test"; }

SiteServer &site()
{
    Q_ASSERT(g_site);
    return *g_site;
}

TEngine &engine()
{
    Q_ASSERT(g_engine);
    return *g_engine;
}

void useEngine(TEngine &engine) { g_engine = &engine; }

QByteArray hostRules(quint16 port)
{
    const QByteArray target = "127.0.0.1:" + QByteArray::number(port);
    return "--host-resolver-rules=\"MAP " + homeHost() + ' ' + target + ", MAP " + storeHost() + ' ' + target
        + ", MAP " + accountHost() + ' ' + target + ", MAP " + otherSiteHost() + ' ' + target + g_extraRules
        + ", MAP * ~NOTFOUND, EXCLUDE 127.0.0.1\"";
}

void addHostRule(const QByteArray &host, const QByteArray &target)
{
    g_extraRules += ", MAP " + host + ' ' + target;
}

void startSite()
{
    if (!startSiteOn(0))
        qFatal("cannot start the local site: %s", qPrintable(g_site->errorString()));
}

bool startSiteOn(quint16 port)
{
    g_site = std::make_unique<SiteServer>(
        siteDir(), QHash<QByteArray, QString>{{homeHost(), QStringLiteral("home")},
                                              {storeHost(), QStringLiteral("store")},
                                              {accountHost(), QStringLiteral("account")}});
    if (!g_site->start(port))
        return false;
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", qgetenv("QTWEBENGINE_CHROMIUM_FLAGS") + ' ' + hostRules(g_site->port()));
    // The server goes before the application object it lives in.
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, [] { g_site.reset(); });
    return true;
}

bool waitForRequest(const QByteArray &path, const QByteArray &host, int timeoutMs)
{
    return Wait::until([&] { return site().requestCount(path, host) > 0; }, timeoutMs);
}

InLanguage::InLanguage(const QByteArray &lang)
{
    qputenv("LANG", lang);
    qunsetenv("LANGUAGE");
    qunsetenv("LC_ALL");
    qunsetenv("LC_MESSAGES");
    UiLanguage::install();
}

InLanguage::~InLanguage()
{
    qputenv("LANG", "C.UTF-8");
    UiLanguage::install(QStringList());
}

} // namespace TestEnvironment

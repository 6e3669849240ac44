#include "engine/browser/TPagePermissions.h"

#include "engine/network/TrustworthyOrigin.h"

#include <QSet>
#include <QWebEngineLoadingInfo>
#include <QWebEngineProfile>

namespace {

// The sites allowed to notify, kept with the profile and gone with it: the engine forgets a grant
// (6.4 asks again at the next request, 6.8 when told to ask every time).
class NotificationGrants : public QObject
{
public:
    static NotificationGrants *of(QWebEngineProfile *profile)
    {
        QObject *grants = profile->findChild<QObject *>(Name, Qt::FindDirectChildrenOnly);
        return grants ? static_cast<NotificationGrants *>(grants) : new NotificationGrants(profile);
    }
    QSet<QString> sites;

private:
    static inline const QString Name = QStringLiteral("TolvarenNotificationGrants");
    explicit NotificationGrants(QObject *parent) : QObject(parent) { setObjectName(Name); }
};

QString siteOf(const QUrl &origin)
{
    return origin.adjusted(QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment).toString();
}

#if QTWEBENGINECORE_VERSION >= QT_VERSION_CHECK(6, 8, 0)
// False for the kinds the program does not ask about.
bool permissionOf(QWebEnginePermission::PermissionType type, TPermission &permission)
{
    using Type = QWebEnginePermission::PermissionType;
    switch (type) {
    case Type::Geolocation:
        permission = TPermission::Geolocation;
        return true;
    case Type::Notifications:
        permission = TPermission::Notifications;
        return true;
    case Type::MediaAudioCapture:
        permission = TPermission::Microphone;
        return true;
    case Type::MediaVideoCapture:
        permission = TPermission::Camera;
        return true;
    case Type::MediaAudioVideoCapture:
        permission = TPermission::CameraAndMicrophone;
        return true;
    case Type::DesktopVideoCapture:
        permission = TPermission::ScreenCapture;
        return true;
    case Type::DesktopAudioVideoCapture:
        permission = TPermission::ScreenAndAudioCapture;
        return true;
    case Type::MouseLock:
        permission = TPermission::PointerLock;
        return true;
    case Type::ClipboardReadWrite:
        permission = TPermission::ClipboardRead;
        return true;
    default:
        return false;
    }
}
#else
// False for the kinds the program does not ask about.
bool permissionOf(QWebEnginePage::Feature feature, TPermission &permission)
{
    switch (feature) {
    case QWebEnginePage::Geolocation:
        permission = TPermission::Geolocation;
        return true;
    case QWebEnginePage::Notifications:
        permission = TPermission::Notifications;
        return true;
    case QWebEnginePage::MediaAudioCapture:
        permission = TPermission::Microphone;
        return true;
    case QWebEnginePage::MediaVideoCapture:
        permission = TPermission::Camera;
        return true;
    case QWebEnginePage::MediaAudioVideoCapture:
        permission = TPermission::CameraAndMicrophone;
        return true;
    case QWebEnginePage::DesktopVideoCapture:
        permission = TPermission::ScreenCapture;
        return true;
    case QWebEnginePage::DesktopAudioVideoCapture:
        permission = TPermission::ScreenAndAudioCapture;
        return true;
    case QWebEnginePage::MouseLock:
        permission = TPermission::PointerLock;
        return true;
    default:
        return false;
    }
}
#endif

// Request ids are unique among every browser's, so the window can answer by id alone.
int nextPermissionRequestId()
{
    static int next = 1;
    return next++;
}

} // namespace

TPagePermissions::TPagePermissions(QWebEnginePage *page, QObject *parent) : QObject(parent), m_page(page)
{
    // Nothing is granted without the user: every request goes to the window, which asks.
#if QTWEBENGINECORE_VERSION >= QT_VERSION_CHECK(6, 8, 0)
    connect(page, &QWebEnginePage::permissionRequested, this, [this](QWebEnginePermission permission) {
        TPermission kind;
        const QUrl origin = permission.origin();
        if (!permissionOf(permission.permissionType(), kind)
            || (kind == TPermission::Notifications && !TrustworthyOrigin::isTrustworthy(origin))) {
            // What the program does not ask about, or what the site may not have whatever the
            // answer, is refused, as the engine's default is.
            permission.deny();
            permission.reset();
            return;
        }
        if (grantHeld(kind, origin)) {
            permission.grant();
            return;
        }
        ask({nextPermissionRequestId(), std::move(permission), m_navigations}, kind, origin);
    });
#else
    connect(page, &QWebEnginePage::featurePermissionRequested, this,
            [this](const QUrl &origin, QWebEnginePage::Feature feature) {
                TPermission kind;
                if (!permissionOf(feature, kind)
                    || (kind == TPermission::Notifications && !TrustworthyOrigin::isTrustworthy(origin))) {
                    m_page->setFeaturePermission(origin, feature, QWebEnginePage::PermissionDeniedByUser);
                    m_page->setFeaturePermission(origin, feature, QWebEnginePage::PermissionUnknown);
                    return;
                }
                if (grantHeld(kind, origin)) {
                    m_page->setFeaturePermission(origin, feature, QWebEnginePage::PermissionGrantedByUser);
                    return;
                }
                ask({nextPermissionRequestId(), origin, feature, m_navigations}, kind, origin);
            });
#endif
    // The engine tells no page's question as withdrawn: a document that goes takes its questions
    // along, once the next one has replaced it (a load that stops leaves the asking page there).
    connect(page, &QWebEnginePage::loadingChanged, this, [this](const QWebEngineLoadingInfo &info) {
        if (info.status() == QWebEngineLoadingInfo::LoadStartedStatus)
            ++m_navigations;
        else if (info.status() != QWebEngineLoadingInfo::LoadStoppedStatus)
            withdraw(false);
    });
}

void TPagePermissions::ask(Request request, TPermission permission, const QUrl &origin)
{
    const int id = request.id;
    request.kind = permission;
    request.asker = origin;
    m_requests.append(std::move(request));
    emit asked(id, origin, permission);
}

std::optional<TPermissionRequest> TPagePermissions::oldest() const
{
    if (m_requests.isEmpty())
        return std::nullopt;
    const Request &request = m_requests.first();
    return TPermissionRequest{request.id, request.asker, request.kind};
}

bool TPagePermissions::answer(int requestId, bool allow)
{
    for (qsizetype i = 0; i < m_requests.size(); ++i) {
        if (m_requests[i].id != requestId)
            continue;
        Request request = m_requests.takeAt(i);
        // A site allowed to notify may go on doing so while the program runs, as in a browser;
        // every other answer is the page's alone, and its next request is asked again.
        const bool kept = allow && request.kind == TPermission::Notifications;
        if (kept)
            holdGrant(request.asker);
#if QTWEBENGINECORE_VERSION >= QT_VERSION_CHECK(6, 8, 0)
        if (allow)
            request.permission.grant();
        else
            request.permission.deny();
        // Reset, the site keeps none (6.10 keeps it even when the profile is told to ask every time).
        if (!kept)
            request.permission.reset();
#else
        m_page->setFeaturePermission(request.origin, request.feature,
                                     allow ? QWebEnginePage::PermissionGrantedByUser
                                           : QWebEnginePage::PermissionDeniedByUser);
        // The engine keeps a location or notification answer as the site's (the page reads it as
        // granted or denied from then on); once the page has its answer it is the site's no more.
        if (!kept && (request.feature == QWebEnginePage::Geolocation || request.feature == QWebEnginePage::Notifications))
            m_page->setFeaturePermission(request.origin, request.feature, QWebEnginePage::PermissionUnknown);
#endif
        return true;
    }
    return false;
}

bool TPagePermissions::grantHeld(TPermission permission, const QUrl &origin)
{
    return permission == TPermission::Notifications
        && NotificationGrants::of(m_page->profile())->sites.contains(siteOf(origin));
}

void TPagePermissions::holdGrant(const QUrl &origin)
{
    NotificationGrants::of(m_page->profile())->sites.insert(siteOf(origin));
}

void TPagePermissions::withdraw(bool all)
{
    for (qsizetype i = 0; i < m_requests.size();) {
        if (all || m_requests[i].navigation < m_navigations)
            emit withdrawn(m_requests.takeAt(i).id);
        else
            ++i;
    }
}

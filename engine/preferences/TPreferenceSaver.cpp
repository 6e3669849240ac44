#include "engine/preferences/TPreferenceSaver.h"

#include "engine/files/TFileWriter.h"
#include "engine/base/EngineSwitches.h"
#include "engine/preferences/ProxyPreference.h"
#include "engine/preferences/TPrefValue.h"

#include <QNetworkProxyFactory>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>

namespace {

// A setting and the preference path it is written under.
template <typename Setting>
struct Named {
    Setting setting;
    const char *path;
};

// Chromium's names for Qt's page settings where Chromium has the same preference; the others are
// named after the setting. XSSAuditingEnabled is left out: it does nothing in this engine.
const Named<QWebEngineSettings::WebAttribute> settingPaths[] = {
    {QWebEngineSettings::AutoLoadImages, "webkit.webprefs.loads_images_automatically"},
    {QWebEngineSettings::JavascriptEnabled, "webkit.webprefs.javascript_enabled"},
    {QWebEngineSettings::JavascriptCanOpenWindows, "webkit.webprefs.javascript_can_open_windows_automatically"},
    {QWebEngineSettings::JavascriptCanAccessClipboard, "webkit.webprefs.javascript_can_access_clipboard"},
    {QWebEngineSettings::LinksIncludedInFocusChain, "webkit.webprefs.tabs_to_links"},
    {QWebEngineSettings::LocalStorageEnabled, "webkit.webprefs.local_storage_enabled"},
    {QWebEngineSettings::LocalContentCanAccessRemoteUrls, "webkit.webprefs.allow_universal_access_from_file_urls"},
    {QWebEngineSettings::SpatialNavigationEnabled, "webkit.webprefs.spatial_navigation_enabled"},
    {QWebEngineSettings::LocalContentCanAccessFileUrls, "webkit.webprefs.allow_file_access_from_file_urls"},
    {QWebEngineSettings::HyperlinkAuditingEnabled, "enable_a_ping"},
    {QWebEngineSettings::ScrollAnimatorEnabled, "webkit.webprefs.enable_scroll_animator"},
    {QWebEngineSettings::ErrorPageEnabled, "webkit.webprefs.error_page_enabled"},
    {QWebEngineSettings::PluginsEnabled, "webkit.webprefs.plugins_enabled"},
    {QWebEngineSettings::FullScreenSupportEnabled, "webkit.webprefs.fullscreen_supported"},
    {QWebEngineSettings::ScreenCaptureEnabled, "webkit.webprefs.screen_capture_enabled"},
    {QWebEngineSettings::WebGLEnabled, "webkit.webprefs.webgl_enabled"},
    {QWebEngineSettings::Accelerated2dCanvasEnabled, "webkit.webprefs.accelerated_2d_canvas_enabled"},
    {QWebEngineSettings::AutoLoadIconsForPage, "webkit.webprefs.auto_load_icons_for_page"},
    {QWebEngineSettings::TouchIconsEnabled, "webkit.webprefs.touch_icons_enabled"},
    {QWebEngineSettings::FocusOnNavigationEnabled, "webkit.webprefs.focus_on_navigation_enabled"},
    {QWebEngineSettings::PrintElementBackgrounds, "webkit.webprefs.should_print_backgrounds"},
    {QWebEngineSettings::AllowRunningInsecureContent, "webkit.webprefs.allow_running_insecure_content"},
    {QWebEngineSettings::AllowGeolocationOnInsecureOrigins, "webkit.webprefs.allow_geolocation_on_insecure_origins"},
    {QWebEngineSettings::AllowWindowActivationFromJavaScript, "webkit.webprefs.allow_window_activation_from_javascript"},
    {QWebEngineSettings::ShowScrollBars, "webkit.webprefs.show_scrollbars"},
    {QWebEngineSettings::PlaybackRequiresUserGesture, "webkit.webprefs.playback_requires_user_gesture"},
    {QWebEngineSettings::WebRTCPublicInterfacesOnly, "webkit.webprefs.webrtc_public_interfaces_only"},
    {QWebEngineSettings::JavascriptCanPaste, "webkit.webprefs.dom_paste_enabled"},
    {QWebEngineSettings::DnsPrefetchEnabled, "dns_prefetching.enabled"},
    {QWebEngineSettings::PdfViewerEnabled, "webkit.webprefs.pdf_viewer_enabled"},
    {QWebEngineSettings::NavigateOnDropEnabled, "webkit.webprefs.navigate_on_drag_drop"},
};

const Named<QWebEngineSettings::FontFamily> fontPaths[] = {
    {QWebEngineSettings::StandardFont, "webkit.webprefs.fonts.standard.Zyyy"},
    {QWebEngineSettings::FixedFont, "webkit.webprefs.fonts.fixed.Zyyy"},
    {QWebEngineSettings::SerifFont, "webkit.webprefs.fonts.serif.Zyyy"},
    {QWebEngineSettings::SansSerifFont, "webkit.webprefs.fonts.sansserif.Zyyy"},
    {QWebEngineSettings::CursiveFont, "webkit.webprefs.fonts.cursive.Zyyy"},
    {QWebEngineSettings::FantasyFont, "webkit.webprefs.fonts.fantasy.Zyyy"},
    {QWebEngineSettings::PictographFont, "webkit.webprefs.fonts.pictograph.Zyyy"},
};

const Named<QWebEngineSettings::FontSize> fontSizePaths[] = {
    {QWebEngineSettings::MinimumFontSize, "webkit.webprefs.minimum_font_size"},
    {QWebEngineSettings::MinimumLogicalFontSize, "webkit.webprefs.minimum_logical_font_size"},
    {QWebEngineSettings::DefaultFontSize, "webkit.webprefs.default_font_size"},
    {QWebEngineSettings::DefaultFixedFontSize, "webkit.webprefs.default_fixed_font_size"},
};

// The engine's name for an enumerated setting.
template <typename Enum>
QString nameOf(Enum value, std::initializer_list<std::pair<Enum, const char *>> names)
{
    for (const auto &[candidate, name] : names)
        if (candidate == value)
            return QLatin1String(name);
    return QString();
}

} // namespace

TPreferenceSaver::TPreferenceSaver(QObject *parent) : QObject(parent) {}

TPrefValue TPreferenceSaver::tree(const QWebEnginePage *page, bool webRtcRestricted)
{
    TPrefValue tree = TPrefValue::dictionary();
    const QWebEngineSettings *settings = page->settings();
    for (const auto &setting : settingPaths)
        tree.setPath(QLatin1String(setting.path), settings->testAttribute(setting.setting));
    for (const auto &font : fontPaths)
        tree.setPath(QLatin1String(font.path), settings->fontFamily(font.setting));
    for (const auto &size : fontSizePaths)
        tree.setPath(QLatin1String(size.path), settings->fontSize(size.setting));
    tree.setPath(QStringLiteral("intl.charset_default"), settings->defaultTextEncoding());

    const QWebEngineProfile *profile = page->profile();
    tree.setPath(QStringLiteral("intl.accept_languages"), profile->httpAcceptLanguage());
    tree.setPath(QStringLiteral("profile.http_user_agent"), profile->httpUserAgent());
    tree.setPath(QStringLiteral("profile.http_cache_type"),
                 nameOf(profile->httpCacheType(), {{QWebEngineProfile::MemoryHttpCache, "memory"},
                                                   {QWebEngineProfile::DiskHttpCache, "disk"},
                                                   {QWebEngineProfile::NoCache, "none"}}));
    tree.setPath(QStringLiteral("profile.http_cache_maximum_size"), profile->httpCacheMaximumSize());
    tree.setPath(QStringLiteral("profile.persistent_cookies_policy"),
                 nameOf(profile->persistentCookiesPolicy(),
                        {{QWebEngineProfile::NoPersistentCookies, "no_persistent_cookies"},
                         {QWebEngineProfile::AllowPersistentCookies, "allow_persistent_cookies"},
                         {QWebEngineProfile::ForcePersistentCookies, "force_persistent_cookies"}}));
    tree.setPath(QStringLiteral("browser.enable_spellchecking"), profile->isSpellCheckEnabled());
    TPrefValue dictionaries = TPrefValue::list();
    for (const QString &language : profile->spellCheckLanguages())
        dictionaries.append(language);
    tree.setPath(QStringLiteral("spellcheck.dictionaries"), dictionaries);

    tree.insert(QStringLiteral("proxy"),
                ProxyPreference::fromEngine(EngineSwitches::inForce(), QNetworkProxy::applicationProxy(),
                                            QNetworkProxyFactory::usesSystemConfiguration()));

    // Chromium's own names for what the restriction means; its defaults allow multiple routes and
    // non-proxied UDP.
    tree.setPath(QStringLiteral("webrtc.ip_handling_policy"),
                 webRtcRestricted ? QStringLiteral("disable_non_proxied_udp") : QStringLiteral("default"));
    tree.setPath(QStringLiteral("webrtc.multiple_routes_enabled"), !webRtcRestricted);
    tree.setPath(QStringLiteral("webrtc.nonproxied_udp_enabled"), !webRtcRestricted);

    // The engine lists a dictionary's keys sorted.
    return tree.sortedKeys();
}

void TPreferenceSaver::save(const QString &fileName, const QWebEnginePage *page, bool webRtcRestricted)
{
    if (!m_file)
        m_file = new TFileWriter(this);
    const QString text = PreferencesText::format(tree(page, webRtcRestricted), QLocale::system());
    m_file->write(fileName, PreferencesText::encode(text, QStringConverter::System),
                  [this](bool ok) { emit saved(ok); });
}

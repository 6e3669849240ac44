#pragma once
// What a page asks to be allowed, and a question a page waits on.

#include <QUrl>

enum class TPermission {
    Geolocation,
    Notifications,
    Microphone,
    Camera,
    CameraAndMicrophone,
    ScreenCapture,
    ScreenAndAudioCapture,
    PointerLock,
    ClipboardRead,
};

struct TPermissionRequest {
    int requestId = 0;
    QUrl origin; // the asking site's scheme, host and port
    TPermission permission = TPermission::Geolocation;
};

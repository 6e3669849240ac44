#pragma once

// Internal to the site server: the password question of a route, in Basic or Digest.

#include "SiteServer.h"

#include <QByteArray>

namespace SiteLogin {

// The WWW-Authenticate value that asks for the route's password.
QByteArray challenge(const Route::Login &login);
// True when the Authorization header carries the route's user name and password.
bool accepts(const Route::Login &login, const QByteArray &method, const QByteArray &authorization);

} // namespace SiteLogin

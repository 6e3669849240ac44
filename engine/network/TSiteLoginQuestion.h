#pragma once
// What TSiteLogin asks the window when a site wants a user name and password before it shows the
// page (Basic, Digest), and the answer it takes.

#include "engine/base/TOwnedHandler.h"

#include <QString>
#include <QUrl>

struct TSiteLoginQuestion {
    QUrl url;             // the request the site answered with its question
    QString realm;        // what the site calls the part of it behind the password
    bool refused = false; // the site refused the ones just given for this request
};

// The answer: given false cancels, and the page shows what the site sends without a password.
struct TSiteLoginAnswer {
    bool given = false;
    QString user;
    QString password;
};

using TSiteLoginHandler = TOwnedHandler<int, const TSiteLoginQuestion &, TSiteLoginAnswer &>;

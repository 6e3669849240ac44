#pragma once
// One response the engine received, as the load events and the protocol channel report it.

#include <QString>

struct TResourceResponse {
    QString url;               // the request's URL
    int status = 0;            // HTTP status
    QString mimeType;
    int postDataElements = -1; // number of post data elements; -1 when the request had no post data
};

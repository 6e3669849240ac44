#include "RealPage.h"

#include <QBuffer>
#include <QColor>
#include <QImage>
#include <QPainter>
#include <QUrlQuery>

namespace RealPage {

namespace {

constexpr int kImages = 6;
constexpr qint64 kTextBytes = 50 * 1024;

QByteArray document()
{
    const QByteArray paragraph = QByteArrayLiteral(
        "<p>\xd8\xa8\xd9\x84\xdb\x8c\xd8\xb7 \xd9\x87\xd9\x88\xd8\xa7\xd9\xbe\xdb\x8c\xd9\x85\xd8\xa7 \xd8\xaa\xd9\x87\xd8\xb1\xd8\xa7\xd9\x86 "
        "\xd8\xa8\xd9\x87 \xd9\x85\xd8\xb4\xd9\x87\xd8\xaf \xd8\xa8\xd8\xa7 \xd8\xa8\xd9\x87\xd8\xaa\xd8\xb1\xdb\x8c\xd9\x86 \xd9\x82\xdb\x8c\xd9\x85\xd8\xaa "
        "\xd9\x88 \xd8\xa7\xd9\x85\xd9\x86\xe2\x80\x8c\xd8\xaa\xd8\xb1\xdb\x8c\xd9\x86 \xd8\xb3\xd8\xb1\xd9\x88\xdb\x8c\xd8\xb3\xd8\x8c "
        "\xd8\xb1\xd8\xb2\xd8\xb1\xd9\x88 \xd8\xa2\xd9\x86\xd9\x84\xd8\xa7\xdb\x8c\xd9\x86 \xd9\x88 \xd9\xbe\xd8\xb1\xd8\xaf\xd8\xa7\xd8\xae\xd8\xaa "
        "\xd8\xa7\xd9\x85\xd9\x86\xd8\x9b \xd8\xaa\xd9\x88\xd8\xb1\xd9\x87\xd8\xa7\xdb\x8c \xda\xa9\xdb\x8c\xd8\xb4 \xd9\x88 \xd8\xa7\xd8\xb3\xd8\xaa\xd8\xa7\xd9\x86\xd8\xa8\xd9\x88\xd9\x84 "
        "\xd8\xa8\xd8\xa7 \xd9\x87\xd8\xaa\xd9\x84 \xd9\x88 \xd8\xb1\xd8\xa7\xd9\x87\xd9\x86\xd9\x85\xd8\xa7\xdb\x8c \xd9\x81\xd8\xa7\xd8\xb1\xd8\xb3\xdb\x8c "
        "\xd8\xb2\xd8\xa8\xd8\xa7\xd9\x86\xd8\x8c \xd9\x88 \xd9\xbe\xd8\xb4\xd8\xaa\xdb\x8c\xd8\xa8\xd8\xa7\xd9\x86\xdb\x8c \xd8\xb4\xd8\xa8\xd8\xa7\xd9\x86\xd9\x87\xe2\x80\x8c\xd8\xb1\xd9\x88\xd8\xb2\xdb\x8c.</p>\n");
    QByteArray html = QByteArrayLiteral(
        "<!DOCTYPE html>\n<html lang=\"fa\" dir=\"rtl\"><head><meta charset=\"utf-8\"><title>\xd8\xaa\xd9\x88\xd8\xb1\xd9\x87\xd8\xa7</title>\n"
        "<link rel=\"stylesheet\" href=\"");
    html += styleSheetPath;
    html += "\">\n<script src=\"";
    html += scriptPath;
    html += "\"></script>\n</head><body>\n<h1>\xd8\xaa\xd9\x88\xd8\xb1\xd9\x87\xd8\xa7\xdb\x8c \xd9\x86\xd9\x88\xd8\xb1\xd9\x88\xd8\xb2\xdb\x8c</h1>\n";
    int section = 0;
    while (html.size() < kTextBytes) {
        html += "<section><h2>" + QByteArray::number(++section) + "</h2>\n";
        if (section <= kImages)
            html += "<img src=\"/real/" + QByteArray::number(section) + ".png\" width=\"320\" height=\"180\" alt=\"\">\n";
        for (int i = 0; i < 4; ++i)
            html += paragraph;
        html += "</section>\n";
    }
    html += "</body></html>\n";
    return html;
}

QByteArray image(int index)
{
    QImage image(320, 180, QImage::Format_RGB32);
    image.fill(QColor::fromHsv(index * 50 % 360, 120, 220));
    QPainter painter(&image);
    for (int y = 0; y < 180; y += 12)
        painter.fillRect(0, y, 320, 6, QColor::fromHsv((index * 50 + y) % 360, 160, 180));
    painter.end();
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return buffer.data();
}

Route route(const QByteArray &host, const QByteArray &type, const QByteArray &body)
{
    Route route;
    route.host = host;
    route.headers = {{"Content-Type", type}, {"Cache-Control", "no-cache"}};
    route.body = body;
    return route;
}

} // namespace

void addRoutes(SiteServer &site, const QByteArray &host, int delayMs)
{
    Route page = route(host, "text/html; charset=utf-8", document());
    page.delayMs = delayMs;
    site.addRoute("/", page);
    site.addRoute(styleSheetPath,
                  route(host, "text/css", "body{font:16px/1.8 sans-serif;margin:0 24px;color:#222;background:#fff}"
                                          "h1{color:#0b4f8a}section{border-top:1px solid #ddd;padding:8px 0}"
                                          "img{float:left;margin:0 0 8px 12px}"));
    QByteArray script = "new PerformanceObserver(function (list) {"
                        "  list.getEntries().forEach(function (entry) {"
                        "    if (entry.name != 'first-contentful-paint') return;"
                        "    fetch('";
    script += paintedPath;
    script += "?at=' + (performance.timeOrigin + entry.startTime).toFixed(1), {cache: 'no-store'});"
              "  });"
              "}).observe({type: 'paint', buffered: true});"
              "document.addEventListener('DOMContentLoaded', function () {"
              "  document.querySelectorAll('section').forEach(function (s, i) { s.dataset.index = i; });"
              "});";
    site.addRoute(scriptPath, route(host, "text/javascript", script));
    for (int i = 1; i <= kImages; ++i)
        site.addRoute("/real/" + QByteArray::number(i) + ".png", route(host, "image/png", image(i)));
    Route painted = route(host, "text/plain", {});
    painted.status = 204;
    site.addRoute(paintedPath, painted);
}

qint64 documentSize()
{
    return document().size();
}

double paintedAtEpochMs(const QByteArray &target)
{
    const QUrlQuery query(QString::fromLatin1(target.mid(target.indexOf('?') + 1)));
    bool ok = false;
    const double at = query.queryItemValue(QStringLiteral("at")).toDouble(&ok);
    return ok ? at : -1;
}

} // namespace RealPage

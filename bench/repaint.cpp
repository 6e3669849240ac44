// Repaint benchmark: one paint of the main window's background with a 1920x1080 wallpaper, against
// drawing an already-decoded bitmap of that size (the floor) and against decoding and scaling the
// file on every paint (what the window would cost without its cache). Then the paint that finds a
// new large file (decoded on a worker) against decoding and scaling that file where it was found.
// Usage: bench_repaint [paints]   (runs on the offscreen platform; no display needed)
#include "engine/browser/TWebBrowser.h"
#include "engine/process/TEngine.h"
#include "ui/mainwindow/TMainWindow.h"
#include "ui/mainwindow/Wallpaper.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>

namespace {
double perCallMicroseconds(int calls, const std::function<void()> &call)
{
    call(); // first call: caches and code warm
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < calls; ++i)
        call();
    return clock.nsecsElapsed() / 1e3 / calls;
}

double microseconds(const std::function<void()> &call)
{
    QElapsedTimer clock;
    clock.start();
    call();
    return clock.nsecsElapsed() / 1e3;
}

// Paints once and waits until the picture that paint asked for has been decoded.
void paintAndWaitForWallpaper(TMainWindow &window, QImage &target)
{
    TWallpaper *wallpaper = window.findChild<TWallpaper *>();
    window.render(&target, QPoint(), QRegion(), QWidget::DrawWindowBackground);
    if (wallpaper->isDecoding()) {
        QEventLoop loop;
        QObject::connect(wallpaper, &TWallpaper::pictureChanged, &loop, &QEventLoop::quit);
        loop.exec();
    }
}
} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    TEngine engine(argc, argv); // never started: the window makes no browser
    QApplication app(argc, argv);
    const int paints = argc > 1 ? std::max(1, atoi(argv[1])) : 200;
    QTemporaryDir dir;
    QDir::setCurrent(dir.path());
    QImage picture(1280, 720, QImage::Format_RGB32);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            picture.setPixel(x, y, qRgb(x % 256, y % 256, (x + y) % 256));
    picture.save("wallpaper.bmp", "BMP");

    TMainWindow window(new TWebBrowser(engine));
    window.resize(1920, 1080);
    QImage target(1920, 1080, QImage::Format_ARGB32_Premultiplied);

    paintAndWaitForWallpaper(window, target);
    const double windowPaint = perCallMicroseconds(paints, [&] {
        window.render(&target, QPoint(), QRegion(), QWidget::DrawWindowBackground);
    });
    const QPixmap decoded = QPixmap::fromImage(picture.scaled(1920, 1080));
    const double floor = perCallMicroseconds(paints, [&] {
        QPainter painter(&target);
        painter.fillRect(target.rect(), Qt::black); // the background the window paints first
        painter.drawPixmap(0, 0, decoded);
    });
    const double uncached = perCallMicroseconds(std::max(1, paints / 20), [&] {
        const QImage image = TWallpaper::stretched(QImage("wallpaper.bmp", "BMP"), QSize(1920, 1080));
        QPainter painter(&target);
        painter.drawImage(0, 0, image);
    });
    std::printf("one repaint at 1920x1080: window %.0f us, floor (draw a decoded bitmap) %.0f us, ratio %.2f\n",
                windowPaint, floor, windowPaint / floor);
    std::printf("decoding and scaling on every paint would cost %.0f us\n", uncached);

    // A new large file: the paint that finds it only starts the decoding.
    QImage large(6000, 4000, QImage::Format_RGB32);
    large.fill(QColor(90, 120, 150));
    large.save("wallpaper.bmp", "BMP");
    const double findingPaint = microseconds([&] {
        window.render(&target, QPoint(), QRegion(), QWidget::DrawWindowBackground);
    });
    const double ready = microseconds([&] { paintAndWaitForWallpaper(window, target); });
    const double inPlace = microseconds([&] {
        const QImage image = TWallpaper::stretched(QImage("wallpaper.bmp", "BMP"), QSize(1920, 1080));
    });
    std::printf("a new 6000x4000 wallpaper: the paint that finds it %.0f us, picture ready %.0f us later; "
                "decoding and scaling it inside that paint would cost %.0f us\n",
                findingPaint, ready, inPlace);
    return 0;
}

// The floor for the start-up benchmark: the least a Qt WebEngine program does to show a page in a
// maximized window, with an off-the-record profile like Tolvaren's and a view of the size and at
// the place of Tolvaren's browser area (700 pixels wide, the window's client height less the
// 40-pixel bar of shortcuts and the main panel's 1-pixel bevel above and below: 700 x 1017 on a
// 1920 x 1080 screen under openbox, whose title bar takes 21; 291 pixels right of the 992-pixel
// main panel's left edge, centred by the window's outer width), so that both draw and hold pages
// of the same size, under the pointer alike.
// Usage: tolvaren-floor URL
#include <QApplication>
#include <QMoveEvent>
#include <QResizeEvent>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineView>

namespace {

class Window : public QWidget
{
public:
    QWebEngineView *view = new QWebEngineView(this);

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QWidget::resizeEvent(event);
        place();
    }
    // The frame's width is known once the window manager has framed the window.
    void moveEvent(QMoveEvent *event) override
    {
        QWidget::moveEvent(event);
        place();
    }

private:
    void place()
    {
        const QRect outer = frameGeometry();
        view->setGeometry((outer.width() - 992) / 2 + 291, 41, 700, height() - 40 - 2);
    }
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QCoreApplication::setAttribute(Qt::AA_DisableShaderDiskCache);
    QApplication app(argc, argv);
    if (argc < 2)
        return 2;
    QWebEngineProfile profile;
    Window window;
    QWebEnginePage *page = new QWebEnginePage(&profile, window.view);
    window.view->setPage(page);
    window.view->load(QUrl(QString::fromLocal8Bit(argv[1])));
    window.showMaximized();
    const int result = app.exec();
    delete page;
    return result;
}

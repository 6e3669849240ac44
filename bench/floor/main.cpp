// The floor for the start-up benchmark: the least a Qt WebEngine program does to show a page in a
// maximized window, with an off-the-record profile like Tolvaren's and a view the size of
// Tolvaren's browser area (700 pixels wide, the window's outer height less the 40-pixel bar of
// shortcuts and the main panel's 1-pixel bevel above and below: 700 x 1038 on a 1920 x 1080
// screen), so that both draw and hold pages of the same size.
// Usage: tolvaren-floor URL
#include <QApplication>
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
        view->setGeometry(0, 0, 700, frameGeometry().height() - 40 - 2);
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

// The floor for the start-up benchmark: the least a Qt WebEngine program does to show a page in a
// maximized window, with an off-the-record profile like Tolvaren's. Usage: tolvaren-floor URL
#include <QApplication>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineView>

int main(int argc, char **argv)
{
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QCoreApplication::setAttribute(Qt::AA_DisableShaderDiskCache);
    QApplication app(argc, argv);
    if (argc < 2)
        return 2;
    QWebEngineProfile profile;
    QWebEngineView view;
    QWebEnginePage *page = new QWebEnginePage(&profile, &view);
    view.setPage(page);
    view.load(QUrl(QString::fromLocal8Bit(argv[1])));
    view.showMaximized();
    const int result = app.exec();
    delete page;
    return result;
}

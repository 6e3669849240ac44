#include "ui/mainwindow/TSiteLoginQuestions.h"

#include "engine/browser/TWebBrowser.h"
#include "ui/widgets/TSiteLoginDialog.h"

namespace {

// The site as the user knows it: its host, and its port when it is not the usual one.
QString siteName(const QUrl &url)
{
    const QString host = url.host().isEmpty() ? url.toString() : url.host();
    return url.port() == -1 ? host : host + QLatin1Char(':') + QString::number(url.port());
}

} // namespace

TSiteLoginQuestions::TSiteLoginQuestions(TWebBrowser *browser, QWidget *window)
    : QObject(window), m_browser(browser), m_window(window)
{
    m_browser->setSiteLoginHandler(this, [this](int browserId, const TSiteLoginQuestion &question,
                                                TSiteLoginAnswer &answer) { ask(browserId, question, answer); });
    connect(m_browser, &TWebBrowser::siteLoginWithdrawn, this, [this](int browserId) {
        for (const auto &shown : std::as_const(m_shown))
            if (shown.first == browserId && shown.second)
                shown.second->reject();
    });
}

void TSiteLoginQuestions::ask(int browserId, const TSiteLoginQuestion &question, TSiteLoginAnswer &answer)
{
    QWidget *view = m_browser->browserWidget(browserId);
    QWidget *parent = view ? view->window() : m_window;
    // On the heap: a pop-up's window closed meanwhile takes its box with it.
    QPointer<TSiteLoginDialog> box = new TSiteLoginDialog(siteName(question.url), question.realm, question.refused,
                                                          parent);
    box->setWindowModality(Qt::WindowModal);
    m_shown.append({browserId, box});
    QPointer<TSiteLoginQuestions> self = this;
    const bool accepted = box->exec() == QDialog::Accepted;
    // The window may have gone meanwhile, taking this and the box with it.
    if (!self)
        return;
    m_shown.removeIf([&box](const auto &shown) { return shown.second == box || !shown.second; });
    if (!box)
        return;
    answer.given = accepted;
    if (accepted) {
        answer.user = box->user();
        answer.password = box->password();
    }
    delete box;
}

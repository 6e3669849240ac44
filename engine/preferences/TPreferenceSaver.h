#pragma once
// savePreferences: the preferences the program and the engine use, each read from where it lives
// (the main page's settings, the profile, the proxy, the WebRTC restriction) at the
// moment of the call, written as text off the UI thread by TFileWriter. UI thread.


#include <QObject>

class QWebEnginePage;
class TPrefValue;
class TFileWriter;

class TPreferenceSaver : public QObject
{
    Q_OBJECT
public:
    explicit TPreferenceSaver(QObject *parent = nullptr);

    // saved follows, queued, in the order of the calls.
    void save(const QString &fileName, const QWebEnginePage *page, bool webRtcRestricted);
    static TPrefValue tree(const QWebEnginePage *page, bool webRtcRestricted);

signals:
    // false when the file could not be written whole.
    void saved(bool ok);

private:
    TFileWriter *m_file = nullptr;
};

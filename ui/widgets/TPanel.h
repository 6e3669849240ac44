#pragma once
// A panel: an opaque container with an optional raised bevel and a caption drawn in its centre,
// where its children usually cover it. UI thread.

#include <QFrame>

class TPanel : public QFrame
{
    Q_OBJECT
    Q_PROPERTY(QString caption READ caption WRITE setCaption)
    Q_PROPERTY(bool showCaption READ showCaption WRITE setShowCaption)
    Q_PROPERTY(QString bevelOuter READ bevelOuter WRITE setBevelOuter)
public:
    explicit TPanel(QWidget *parent = nullptr);

    QString caption() const { return m_caption; }
    void setCaption(const QString &caption);
    bool showCaption() const { return m_showCaption; }
    void setShowCaption(bool show);
    // "raised" (a 1-pixel raised edge, which insets the client area) or "none".
    QString bevelOuter() const { return m_bevel; }
    void setBevelOuter(const QString &bevel);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_caption;
    bool m_showCaption = true;
    QString m_bevel = QStringLiteral("raised");
};

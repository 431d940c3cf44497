#pragma once

#include <QColor>
#include <QTimer>
#include <QWidget>

// A spinning ring of sectors that tells the user work is going on. It turns only while animating;
// stopped, it shows nothing.
class ActivityIndicator : public QWidget
{
    Q_OBJECT
public:
    explicit ActivityIndicator(QWidget *parent = nullptr);

    void setAnimate(bool on);
    bool isAnimating() const { return m_timer.isActive(); }

    void setColor(const QColor &color);
    QColor color() const { return m_color; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    static constexpr int SectorCount = 12;

    QTimer m_timer;
    QColor m_color = Qt::white;
    int m_step = 0;
};

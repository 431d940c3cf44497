#pragma once

#include "platform/report/PreparedReport.h"

#include <QWidget>

namespace report {

// One prepared page drawn at a given scale on a grey desk, with a thin border round the paper.
class PreviewPageView : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kDeskMargin = 12;

    explicit PreviewPageView(QWidget *parent = nullptr);

    void setPage(const PreparedPage *page);
    // Device pixels per millimetre of paper.
    void setDotsPerMm(double dotsPerMm);
    double dotsPerMm() const { return m_dotsPerMm; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    const PreparedPage *m_page = nullptr;
    double m_dotsPerMm = 96 / 25.4;
};

} // namespace report

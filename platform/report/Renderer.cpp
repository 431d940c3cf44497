#include "platform/report/PreparedReport.h"

#include <QPainter>

namespace report {
void RenderPage(QPainter &, const PreparedPage &, double) {}
} // namespace report

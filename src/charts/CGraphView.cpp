/*
 * Paints the empty chart view and answers chart-type commands with its chart-built flag.
 */
#include "charts/CGraphView.h"

#include <QPaintEvent>
#include <QPainter>

#include "app/AppState.h"

namespace kestrel {

namespace {
int lastChartKind = -1;
}

CGraphView::CGraphView(AppState& state, QWidget* parent) : QWidget(parent), state_(state) {
    setAutoFillBackground(false);
    setFocusPolicy(Qt::StrongFocus);
    // Qt does not erase the background of an opaque widget, so paintEvent has to fill the whole
    // exposed rectangle itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

CGraphView::~CGraphView() = default;

bool CGraphView::OnChartTypeCommand(int /*commandId*/) {
    return chartBuilt_;
}

int CGraphView::LastChartKind() {
    return lastChartKind;
}

void CGraphView::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    painter.fillRect(event->rect(), palette().color(QPalette::Base));
}

}  // namespace kestrel

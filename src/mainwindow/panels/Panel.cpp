#include "Panel.h"

#include "platform/widgets/FormLayout.h"

namespace orvane {

namespace {

std::function<void(const QString&)> g_dispatchObserver;

} // namespace

Panel::Panel(QWidget* parent, PanelContext context, const QString& name, double height, const QColor& back)
    : QFrame(parent), m_context(std::move(context)) {
    setFrameShape(QFrame::NoFrame);
    placeTwips(this, 0, 0, Panel::widthTwips, height);
    setBackColor(this, back);
    setObjectName(name);
    hide();
}

void Panel::setDispatchObserver(std::function<void(const QString&)> observer) {
    g_dispatchObserver = std::move(observer);
}

void Panel::run(const char* name, const std::function<void()>& procedure) {
    if (g_dispatchObserver)
        g_dispatchObserver(QString::fromLatin1(name));
    procedure();
}

} // namespace orvane

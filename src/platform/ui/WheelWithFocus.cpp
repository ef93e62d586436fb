#include "platform/ui/WheelWithFocus.h"

#include <QEvent>
#include <QWidget>

namespace kv {

namespace {

class WheelFilter : public QObject
{
public:
    using QObject::QObject;

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Wheel) {
            auto *box = static_cast<QWidget *>(watched);
            if (!box->hasFocus()) {
                event->ignore();
                return true; // the box does not see it; what lies under it may scroll
            }
        }
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

void wheelOnlyWithFocus(QWidget *box)
{
    // without this the wheel gives the box the keyboard first, and it would take the turn
    box->setFocusPolicy(Qt::StrongFocus);
    box->installEventFilter(new WheelFilter(box));
}

} // namespace kv

#pragma once
// A paint device that only answers metrics: 1440 dots per inch, so that one layout unit of a
// QTextDocument laid out on it is one twip, the unit of the native text format. Layout only; painting
// happens on the real target with a scaled painter.
#include <QPaintDevice>

namespace kv::wp {

class WpLayoutDevice : public QPaintDevice
{
public:
    static constexpr int Dpi = 1440;
    static WpLayoutDevice *instance();
    QPaintEngine *paintEngine() const override { return nullptr; }

protected:
    int metric(PaintDeviceMetric metric) const override;
};

} // namespace kv::wp

/*
 * Answers layout metrics for one shared device that never paints: a square surface of 40 inches at
 * 1440 dots per inch.
 */
#include "wp/render/WpLayoutDevice.h"

namespace kv::wp {

WpLayoutDevice *WpLayoutDevice::instance()
{
    // A function-local static, so every caller shares the one device, created on first use.
    static WpLayoutDevice device;
    return &device;
}

int WpLayoutDevice::metric(PaintDeviceMetric metric) const
{
    constexpr int size = 1440 * 40; // 40 inches: larger than any page
    switch (metric) {
    case PdmWidth:
    case PdmHeight:
        return size;
    case PdmWidthMM:
    case PdmHeightMM:
        // 40 inches in whole millimetres: 40 * 254 / 10 = 1016.
        return 40 * 254 / 10;
    case PdmNumColors:
        return 0x7fffffff;
    case PdmDepth:
        return 32;
    case PdmDpiX:
    case PdmDpiY:
    case PdmPhysicalDpiX:
    case PdmPhysicalDpiY:
        return Dpi;
    case PdmDevicePixelRatio:
        return 1;
    case PdmDevicePixelRatioScaled:
        return int(devicePixelRatioFScale());
    }
    return 0;
}

} // namespace kv::wp

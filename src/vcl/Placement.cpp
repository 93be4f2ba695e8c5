#include "Placement.h"

TRect MaximizedBounds(const TRect& Monitor, const TRect& WorkArea, uint32_t Style, uint32_t ExStyle,
                      TFrameMeasure FrameOf) {
    const bool Captioned = (Style & WindowStyle::Caption) == WindowStyle::Caption;
    TRect Area = Captioned || !(Style & WindowStyle::Popup) ? WorkArea : Monitor;
    const TRect Frame = FrameOf(Captioned ? Style & ~WindowStyle::Border : Style, ExStyle);
    Area.Left += Frame.Left;
    Area.Top += Frame.Top;
    Area.Right += Frame.Right;
    Area.Bottom += Frame.Bottom;
    return Area;
}

#pragma once

// Where a meter dial's parts go for a given control size. Sizes come in pixels and are
// worked in twips (15 per pixel), the unit the dial's proportions were set in.
struct DialLayout
{
    // Read-out strip along the bottom.
    int readoutTop = 0;
    int readoutHeight = 0;
    int readoutFontPoints = 0;
    // The four alarm-enable indicators; their top depends on their height before this layout.
    int indicatorLeft = 0;
    int indicatorTop = 0;
    int indicatorSize = 0;
    int indicatorGap = 2;
    // The drawing above the read-out.
    int pixelWidth = 0;
    int pixelHeight = 0;
    int captionFont = 0;
    int unitFont = 0;
    int scaleFont = 0;
    float radius = 0;
    float ring = 0;
    int cx = 0;
    int cy = 0;

    // maxAngle: the scale's angle of its maximum; previousIndicatorSize: the indicators' height in
    // pixels before this layout (8 for a new dial).
    static DialLayout compute(int widthPx, int heightPx, float maxAngle, int previousIndicatorSize);
};

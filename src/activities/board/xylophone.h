#pragma once
// The xylophone picture, drawn by the program rather than read from a file;
// Letters and Peek-a-Boo both show it.

namespace platform {
class PictureBox;
}

namespace activities {

// Two rails, six framed coloured bars and a mallet, drawn into the box's kept
// drawing to fill it (in any scale).
void drawXylophone(platform::PictureBox& box);

// The xylophone's own proportions: width over height.
constexpr double kXylophoneAspect = 855.0 / 615.0;

}  // namespace activities

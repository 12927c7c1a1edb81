// The animation where no GIF encoder is linked (Windows): the command line
// refuses --gif there, so no animation is ever made; should one be, it takes
// no page and fails at its end.
#include "hosts/frontends/headless/gif_animation.h"

namespace headless {

GifAnimation::GifAnimation(std::FILE* out, FrameRange range, const uint32_t (&palette)[16])
    : out_(out), range_(range), palette_(palette) {}

GifAnimation::~GifAnimation() {}  // no encoder to close

bool GifAnimation::Wants(uint64_t) const {
  return false;
}

void GifAnimation::AddPage(uint64_t, const frontend::Picture&) {}

bool GifAnimation::Finish(std::string& error) {
  error = "GIF is not available in this build";
  return false;
}

}  // namespace headless

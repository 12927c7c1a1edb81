/*
 * Encodes a run's pages as a looping 16-colour GIF through giflib, holding a kept page back until
 * the next one fixes its delay. AddPage opens the encoder on the first page, then either parks a
 * page or writes out the held one; Finish writes the last image and closes the encoder. An image
 * covers just the rectangle that differs from the image written before it, so images must go out
 * in order. The first failure stays in error_, which stops further pages and images until Finish
 * reports it.
 */
#include "hosts/frontends/headless/gif_animation.h"

#include <gif_lib.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "hosts/shared/pacing/retrace_pacer.h"

namespace headless {
namespace {

// Page n's time in centiseconds, rounded: n * 100 / 70 = n * 10 / 7, taken
// apart at whole weeks of 7 pages so that no frame count overflows.
static_assert(frontend::kRetracesPerSecond == 70);
uint64_t PageTimeCs(uint64_t page) {
  // Adding 7 before dividing by 14 rounds to nearest: pages 2, 4, 6 and 8 fall at 3, 6, 9 and 11.
  return 10 * (page / 7) + (20 * (page % 7) + 7) / 14;
}

constexpr int kMaxDelayCs = 0xFFFF;  // the field's 16 bits

std::string GifError(int code) {
  const char* text = GifErrorString(code);
  return text != nullptr ? text : "GIF error " + std::to_string(code);
}

// The stream comes back from UserData, where EGifOpen put it; a short count tells giflib that the
// write failed.
int WriteToStream(GifFileType* gif, const GifByteType* data, int size) {
  auto* out = static_cast<std::FILE*>(gif->UserData);
  return static_cast<int>(std::fwrite(data, 1, static_cast<size_t>(size), out));
}

struct Box {
  int x0 = 0;
  int y0 = 0;
  int x1 = 0;  // exclusive
  int y1 = 0;
};

// The smallest rectangle holding every pixel where `now` differs from
// `before`; a 1x1 one at the top left where none does (an image is still
// written, to keep the timing).
Box ChangedBox(const frontend::Picture& before, const frontend::Picture& now) {
  if (before.width != now.width || before.height != now.height) {
    return {0, 0, now.width, now.height};
  }
  // Starts inside out, so the first differing row sets every edge, and x1 still 0 at the end means
  // no row differed. Differences in columns 5 and 9 of row 3 alone give {5, 3, 10, 4}.
  Box box{now.width, now.height, 0, 0};
  for (int y = 0; y < now.height; ++y) {
    const size_t row = static_cast<size_t>(y) * static_cast<size_t>(now.width);
    const uint8_t* a = before.indices.data() + row;
    const uint8_t* b = now.indices.data() + row;
    if (std::memcmp(a, b, static_cast<size_t>(now.width)) == 0) continue;
    int first = 0;
    while (((a[first] ^ b[first]) & 0x0F) == 0) ++first;
    int last = now.width - 1;
    while (((a[last] ^ b[last]) & 0x0F) == 0) --last;
    box = {std::min(box.x0, first), std::min(box.y0, y), std::max(box.x1, last + 1), y + 1};
  }
  if (box.x1 <= box.x0) return {0, 0, 1, 1};
  return box;
}

}  // namespace

int DelayCentiseconds(uint64_t from, uint64_t to) {
  const uint64_t delay = PageTimeCs(to) - PageTimeCs(from);
  return static_cast<int>(std::min<uint64_t>(delay, kMaxDelayCs));
}

// The palette is held by reference and read when the first page arrives, so the array must live at
// least until then.
GifAnimation::GifAnimation(std::FILE* out, FrameRange range, const uint32_t (&palette)[16])
    : out_(out), range_(range), palette_(palette) {}

GifAnimation::~GifAnimation() {
  if (gif_ != nullptr) EGifCloseFile(gif_, nullptr);
}

bool GifAnimation::Wants(uint64_t frame) const {
  return frame >= range_.first && frame <= range_.last && error_.empty();
}

void GifAnimation::AddPage(uint64_t frame, const frontend::Picture& page) {
  if (!Wants(frame)) return;
  ++pagesTaken_;
  if (!pending_) {
    if (Start(page)) pending_ = Held{frame, page};
    return;
  }
  // With pages 1, 2, 3, page 2 is parked here and page 3 writes page 1 with a delay of 4 - 1 = 3.
  if (frame - pending_->frame < kPagesPerImage) {
    latest_ = Held{frame, page};
    return;
  }
  WriteImage(pending_->picture, DelayCentiseconds(pending_->frame, frame));
  pending_ = Held{frame, page};
  // A parked page is older than the new pending one; left here, Finish would end the animation on
  // it.
  latest_.reset();
}

bool GifAnimation::Start(const frontend::Picture& first) {
  int code = 0;
  gif_ = EGifOpen(out_, WriteToStream, &code);
  if (gif_ == nullptr) {
    Fail(GifError(code));
    return false;
  }
  EGifSetGifVersion(gif_, true);  // GIF89a: delays and looping
  GifColorType colours[16];
  for (size_t i = 0; i < 16; ++i) {
    // Entries are packed with red in bits 16 to 23, green below it and blue lowest; the casts drop
    // the higher bits.
    colours[i] = {static_cast<GifByteType>(palette_[i] >> 16),
                  static_cast<GifByteType>(palette_[i] >> 8),
                  static_cast<GifByteType>(palette_[i])};
  }
  ColorMapObject* map = GifMakeMapObject(16, colours);
  if (map == nullptr) {
    Fail("out of memory");
    return false;
  }
  const int put = EGifPutScreenDesc(gif_, first.width, first.height, 4, 0, map);
  // giflib keeps its own copy of the map, so it is freed before put is tested and no path leaks
  // it.
  GifFreeMapObject(map);
  // Played in a loop, as browsers do with the application block browsers know.
  static const GifByteType kLoopName[] = {'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0'};
  static const GifByteType kLoopForever[] = {1, 0, 0};
  if (put == GIF_ERROR || EGifPutExtensionLeader(gif_, APPLICATION_EXT_FUNC_CODE) == GIF_ERROR ||
      EGifPutExtensionBlock(gif_, sizeof kLoopName, kLoopName) == GIF_ERROR ||
      EGifPutExtensionBlock(gif_, sizeof kLoopForever, kLoopForever) == GIF_ERROR ||
      EGifPutExtensionTrailer(gif_) == GIF_ERROR) {
    Fail(GifError(gif_->Error));
    return false;
  }
  return true;
}

void GifAnimation::WriteImage(const frontend::Picture& picture, int delayCs) {
  // Finish still calls this for a held page after an earlier error, and nothing may follow a
  // broken image.
  if (gif_ == nullptr || !error_.empty()) return;
  const Box box = ChangedBox(previous_, picture);
  GraphicsControlBlock control{};
  control.DisposalMode = DISPOSE_DO_NOT;  // each image paints over the one before
  control.UserInputFlag = false;
  control.DelayTime = delayCs;
  control.TransparentColor = NO_TRANSPARENT_COLOR;
  GifByteType extension[4];
  const size_t length = EGifGCBToExtension(&control, extension);
  if (EGifPutExtension(gif_, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(length), extension) ==
          GIF_ERROR ||
      EGifPutImageDesc(gif_, box.x0, box.y0, box.x1 - box.x0, box.y1 - box.y0, false, nullptr) ==
          GIF_ERROR) {
    Fail(GifError(gif_->Error));
    return;
  }
  std::vector<GifPixelType> row(static_cast<size_t>(box.x1 - box.x0));
  for (int y = box.y0; y < box.y1; ++y) {
    const uint8_t* source = picture.indices.data() +
                            static_cast<size_t>(y) * static_cast<size_t>(picture.width) +
                            static_cast<size_t>(box.x0);
    // The colour table has 16 entries, so only the low four bits can be an index.
    for (size_t i = 0; i < row.size(); ++i) row[i] = source[i] & 0x0F;
    if (EGifPutLine(gif_, row.data(), static_cast<int>(row.size())) == GIF_ERROR) {
      Fail(GifError(gif_->Error));
      return;
    }
  }
  // Set only once every row is out, so the next rectangle is measured against what a player shows,
  // not against skipped pages.
  previous_ = picture;
}

bool GifAnimation::Finish(std::string& error) {
  if (Empty()) Fail("no page of the range of frames came");
  if (pending_) {
    // The run ended on a page past the last kept one: it takes that one's place.
    const frontend::Picture& last = latest_ ? latest_->picture : pending_->picture;
    // No later page gives the last image its delay, so it gets that of a usual kept page, 3
    // centiseconds.
    WriteImage(last, DelayCentiseconds(0, kPagesPerImage));
    pending_.reset();
    latest_.reset();
  }
  if (gif_ != nullptr) {
    int code = 0;
    const int closed = EGifCloseFile(gif_, &code);
    // Cleared so that the destructor does not close the encoder a second time.
    gif_ = nullptr;
    if (closed == GIF_ERROR && error_.empty()) Fail(GifError(code));
  }
  error = error_;
  return error_.empty();
}

void GifAnimation::Fail(const std::string& why) {
  if (error_.empty()) error_ = why;
}

}  // namespace headless

// The pages the display showed, as an animated GIF in the palette's own 16
// colours: one image a kept page, each only the rectangle that changed since
// the image before it, shown for as long as the display showed that page.
#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>

#include "hosts/shared/picture/picture.h"

struct GifFileType;

namespace headless {

// The program shows a page a retrace, 70 a second (frontend::kRetracesPerSecond).
// Browsers stretch a delay under 2 centiseconds to about 10, so the
// animation keeps every other page: 1/35 s, which GIF's centiseconds give as
// 3, 3, 3, 2, ... in turn.
constexpr uint64_t kPagesPerImage = 2;

// The centiseconds between page `from` and page `to` (to >= from), rounded
// at each end from the pages' exact times, so that delays add up without
// drift.
int DelayCentiseconds(uint64_t from, uint64_t to);

// Frames first..last (counting from 1, as the runner's --frames does).
struct FrameRange {
  uint64_t first = 1;
  uint64_t last = UINT64_MAX;
  bool operator==(const FrameRange&) const = default;
};

// Writes the GIF as pages arrive. The image of a kept page is written once
// the next kept page is known (its delay depends on it); the last page shown
// always ends the animation, taking the place of the kept page before it
// when that is under kPagesPerImage pages away.
class GifAnimation {
 public:
  GifAnimation(std::FILE* out, FrameRange range, const uint32_t (&palette)[16]);
  ~GifAnimation();
  GifAnimation(const GifAnimation&) = delete;
  GifAnimation& operator=(const GifAnimation&) = delete;

  // Wants(frame): whether the page of this frame is needed, so that a
  // caller takes pictures of only those.
  bool Wants(uint64_t frame) const;
  // The page shown in frame `frame` (increasing from call to call).
  void AddPage(uint64_t frame, const frontend::Picture& page);
  // Writes what is held back and the GIF's end. False with `error` (one
  // line) when writing failed or no page of the range came.
  bool Finish(std::string& error);

  // No page of the range has come.
  bool Empty() const { return pagesTaken_ == 0; }

 private:
  struct Held {
    uint64_t frame = 0;
    frontend::Picture picture;
  };
  bool Start(const frontend::Picture& first);
  void WriteImage(const frontend::Picture& picture, int delayCs);
  void Fail(const std::string& why);

  std::FILE* out_;
  FrameRange range_;
  const uint32_t (&palette_)[16];
  GifFileType* gif_ = nullptr;
  std::optional<Held> pending_;  // the kept page not yet written
  std::optional<Held> latest_;   // a later page, should the run end on it
  frontend::Picture previous_;   // what the images written so far show
  uint64_t pagesTaken_ = 0;
  std::string error_;
};

}  // namespace headless

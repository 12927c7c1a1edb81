// A build step, not part of the demo: reads a square PNG icon and writes a
// C++ source that defines its pixels, for the window's own icon.
//   embed_icon ICON.png OUT.cpp
// OUT.cpp defines sdl_front::kWindowIconSide and kWindowIconRgba (window_icon.h).
#include <png.h>

#include <cstdio>
#include <vector>

int main(int argc, char* argv[]) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: embed_icon ICON.png OUT.cpp\n");
    return 2;
  }
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_file(&image, argv[1]) == 0) {
    std::fprintf(stderr, "embed_icon: %s: %s\n", argv[1], image.message);
    return 1;
  }
  image.format = PNG_FORMAT_RGBA;
  std::vector<png_byte> pixels(PNG_IMAGE_SIZE(image));
  if (image.width != image.height ||
      png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr) == 0) {
    std::fprintf(stderr, "embed_icon: %s: not a square picture that can be read\n", argv[1]);
    png_image_free(&image);
    return 1;
  }
  std::FILE* out = std::fopen(argv[2], "w");
  if (out == nullptr) {
    std::perror(argv[2]);
    return 1;
  }
  std::fprintf(out,
               "// Made at build time by embed_icon from %s.\n"
               "#include \"hosts/frontends/sdl/icon/window_icon.h\"\n\n"
               "namespace sdl_front {\n\n"
               "const int kWindowIconSide = %u;\n"
               "const unsigned char kWindowIconRgba[] = {",
               argv[1], image.width);
  for (size_t i = 0; i < pixels.size(); ++i) {
    std::fprintf(out, "%s%u,", i % 16 == 0 ? "\n    " : " ", pixels[i]);
  }
  std::fprintf(out, "\n};\n\n}  // namespace sdl_front\n");
  return std::fclose(out) == 0 ? 0 : 1;
}

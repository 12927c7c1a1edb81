// The PNG writer on Windows, through the system's own imaging component:
// the picture is encoded into a stream in memory, then written out.
#include <wincodec.h>
#include <windows.h>

#include "hosts/shared/picture/picture.h"

namespace frontend {
namespace {

// Holds one reference to a COM object.
template <typename T>
class Held {
 public:
  Held() = default;
  ~Held() {
    if (p_ != nullptr) p_->Release();
  }
  // A copy would release the same reference twice.
  Held(const Held&) = delete;
  Held& operator=(const Held&) = delete;
  // Gives a creating call the slot to fill. A pointer already there would be overwritten without a
  // release, so this is for an empty holder only.
  T** Out() { return &p_; }
  T* operator->() const { return p_; }
  T* Get() const { return p_; }

 private:
  T* p_ = nullptr;
};

// Names the failed step and its code, as in 0x80004005 for E_FAIL; text beyond the buffer is cut
// off.
std::string Failure(const char* step, HRESULT result) {
  char text[96];
  std::snprintf(text, sizeof text, "PNG encoding failed: %s (0x%08lx)", step,
                static_cast<unsigned long>(result));
  return text;
}

bool CopyOut(IStream* stream, std::FILE* out, std::string& error) {
  LARGE_INTEGER start{};
  // Encoding leaves the position behind the bytes written, so without the rewind the loop would
  // not read the PNG from its start.
  HRESULT hr = stream->Seek(start, STREAM_SEEK_SET, nullptr);
  if (FAILED(hr)) {
    error = Failure("rewinding the stream", hr);
    return false;
  }
  char chunk[16384];
  for (;;) {
    ULONG got = 0;
    hr = stream->Read(chunk, sizeof chunk, &got);
    if (FAILED(hr)) {
      error = Failure("reading the stream", hr);
      return false;
    }
    if (got == 0) return true;
    if (std::fwrite(chunk, 1, got, out) != got) return true;  // the stream's close says why
  }
}

}  // namespace

bool EncodePng(std::FILE* out, const Picture& picture, const uint32_t (&palette)[16],
               std::string& error) {
  // Either way COM is usable on this thread; only a successful start is paired.
  const HRESULT com = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
  // Declared ahead of the Held objects and so destroyed after them: COM has to stay up until their
  // references are released.
  struct ComEnd {
    bool paired;
    ~ComEnd() {
      if (paired) CoUninitialize();
    }
  } comEnd{SUCCEEDED(com)};

  // WIC's 24-bit pixels are blue, green, red.
  std::vector<uint8_t> bgr = ToRgb(picture, palette);
  for (size_t i = 0; i + 2 < bgr.size(); i += 3) std::swap(bgr[i], bgr[i + 2]);
  // Rows are packed without padding: 640 pixels take 1920 bytes.
  const UINT stride = static_cast<UINT>(picture.width) * 3;

  Held<IWICImagingFactory> factory;
  HRESULT hr = CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                                IID_IWICImagingFactory, reinterpret_cast<void**>(factory.Out()));
  if (FAILED(hr)) {
    error = Failure("no imaging component", hr);
    return false;
  }
  Held<IStream> stream;
  // TRUE makes the stream free its memory block when it is released.
  hr = CreateStreamOnHGlobal(nullptr, TRUE, stream.Out());
  Held<IWICBitmapEncoder> encoder;
  // From here each step runs only if the ones before it succeeded, so hr keeps the first failure
  // for the single report below.
  if (SUCCEEDED(hr)) hr = factory->CreateEncoder(GUID_ContainerFormatPng, nullptr, encoder.Out());
  if (SUCCEEDED(hr)) hr = encoder->Initialize(stream.Get(), WICBitmapEncoderNoCache);
  Held<IWICBitmapFrameEncode> frame;
  Held<IPropertyBag2> properties;
  if (SUCCEEDED(hr)) hr = encoder->CreateNewFrame(frame.Out(), properties.Out());
  if (SUCCEEDED(hr)) hr = frame->Initialize(properties.Get());
  if (SUCCEEDED(hr)) {
    hr = frame->SetSize(static_cast<UINT>(picture.width), static_cast<UINT>(picture.height));
  }
  WICPixelFormatGUID format = GUID_WICPixelFormat24bppBGR;
  if (SUCCEEDED(hr)) hr = frame->SetPixelFormat(&format);
  // SetPixelFormat may put another format in place of the one asked for, and the buffer's bytes
  // would then be misread, so that counts as a failure.
  if (SUCCEEDED(hr) && !IsEqualGUID(format, GUID_WICPixelFormat24bppBGR)) hr = E_FAIL;
  if (SUCCEEDED(hr)) {
    hr = frame->WritePixels(static_cast<UINT>(picture.height), stride,
                            static_cast<UINT>(bgr.size()), bgr.data());
  }
  // The frame is committed before its encoder, and both before CopyOut, since the PNG in the
  // stream is complete only then.
  if (SUCCEEDED(hr)) hr = frame->Commit();
  if (SUCCEEDED(hr)) hr = encoder->Commit();
  if (FAILED(hr)) {
    error = Failure("encoding", hr);
    return false;
  }
  return CopyOut(stream.Get(), out, error);
}

}  // namespace frontend

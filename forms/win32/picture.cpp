#include "forms/win32/picture.h"

#include <wincodec.h>
#include <wrl/client.h>

using Microsoft::WRL::ComPtr;

namespace {

ComPtr<IWICBitmapSource> Decode(IWICImagingFactory& factory, std::span<const std::byte> picture,
                                int width, int height)
{
    ComPtr<IWICStream> stream;
    ComPtr<IWICBitmapDecoder> decoder;
    ComPtr<IWICBitmapFrameDecode> frame;
    ComPtr<IWICBitmapScaler> scaler;
    ComPtr<IWICFormatConverter> converter;
    // The stream only reads the bytes it is given.
    auto* bytes = const_cast<BYTE*>(reinterpret_cast<const BYTE*>(picture.data()));
    if (FAILED(factory.CreateStream(&stream)) ||
        FAILED(stream->InitializeFromMemory(bytes, DWORD(picture.size()))) ||
        FAILED(factory.CreateDecoderFromStream(stream.Get(), nullptr,
                                               WICDecodeMetadataCacheOnDemand, &decoder)) ||
        FAILED(decoder->GetFrame(0, &frame)) || FAILED(factory.CreateBitmapScaler(&scaler)) ||
        FAILED(scaler->Initialize(frame.Get(), UINT(width), UINT(height),
                                  WICBitmapInterpolationModeFant)) ||
        FAILED(factory.CreateFormatConverter(&converter)) ||
        FAILED(converter->Initialize(scaler.Get(), GUID_WICPixelFormat24bppBGR,
                                     WICBitmapDitherTypeNone, nullptr, 0,
                                     WICBitmapPaletteTypeCustom)))
        return nullptr;
    return converter;
}

} // namespace

HBITMAP StretchedBitmap(std::span<const std::byte> picture, int width, int height)
{
    ComPtr<IWICImagingFactory> factory;
    if (FAILED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                                IID_PPV_ARGS(&factory))))
        return nullptr;
    const ComPtr<IWICBitmapSource> source = Decode(*factory.Get(), picture, width, height);
    if (!source)
        return nullptr;
    // Without an alpha channel, so that no control takes the picture for a transparent one.
    BITMAPINFO info{};
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), width, -height, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    const HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    const UINT stride = (UINT(width) * 3 + 3) & ~3u; // rows of a bitmap are whole DWORDs
    if (bitmap != nullptr && FAILED(source->CopyPixels(nullptr, stride, stride * UINT(height),
                                                       static_cast<BYTE*>(bits)))) {
        DeleteObject(bitmap);
        return nullptr;
    }
    return bitmap;
}

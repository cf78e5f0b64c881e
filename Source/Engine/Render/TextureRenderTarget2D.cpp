/*
 * Keeps a render target's texels as a flat float array and logs the canvas passes and draws made
 * on it. UpdateResourceImmediate matches the array to the size and format, and the writing methods
 * call it when the array is missing or out of date. Colours are quantised on the way in, so a read
 * returns what the format could hold. ZE_BeginPass attaches the canvas and opens a pass record,
 * ZE_AddDraw counts draws against it, and ZE_EndPass detaches the canvas.
 */
#include "Render/TextureRenderTarget2D.h"

#include "Core/MathUtility.h"
#include "GameFramework/EngineLoop.h"
#include "Render/Canvas.h"
#include "Render/MaterialInterface.h"
#include "UObject/Class.h"
#include "UObject/UObjectGlobals.h"

ZE_ENUM(ETextureRenderTargetFormat, RTF_R8, RTF_RG8, RTF_RGBA8, RTF_RGBA8_SRGB, RTF_R16f, RTF_RG16f, RTF_RGBA16f, RTF_R32f, RTF_RG32f,
        RTF_RGBA32f, RTF_RGB10A2)
ZE_ENUM(EPixelFormat, PF_Unknown, PF_B8G8R8A8, PF_R8G8B8A8, PF_G8, PF_R8, PF_R16F, PF_G16R16F, PF_FloatRGBA, PF_R32_FLOAT, PF_G32R32F,
        PF_A32B32G32R32F)

ZE_BEGIN_REFLECT_IN_PACKAGE(UTextureRenderTarget, "/Script/Engine", nullptr, CLASS_Abstract)
ZE_PROPERTY(TargetGamma)
ZE_PROPERTY(bAutoGenerateMips)
ZE_PROPERTY(bCanCreateUAV)
ZE_END_REFLECT()

ZE_BEGIN_REFLECT_IN_PACKAGE(UTextureRenderTarget2D, "/Script/Engine", nullptr, CLASS_None)
ZE_PROPERTY(SizeX)
ZE_PROPERTY(SizeY)
ZE_PROPERTY(ClearColor)
ZE_PROPERTY(AddressX)
ZE_PROPERTY(AddressY)
ZE_PROPERTY(bForceLinearGamma)
ZE_PROPERTY(RenderTargetFormat)
ZE_PROPERTY(OverrideFormat)
ZE_PROPERTY(Canvas)
ZE_END_REFLECT()

namespace
{
// A long run stamps every frame; only the recent records are kept.
constexpr int32 MaxKeptDraws = 4096;
constexpr int32 MaxKeptPasses = 1024;

template <class T> void TrimOldest(TArray<T>& Records, int32 MaxKept)
{
    if (Records.Num() > MaxKept)
    {
        // Dropping to half the limit, not just below it, keeps the shift of the array rare: the
        // 1025th pass removes 513 records and leaves 512.
        Records.RemoveAt(0, Records.Num() - MaxKept / 2);
    }
}
} // namespace

void UTextureRenderTarget2D::InitAutoFormat(uint32 InSizeX, uint32 InSizeY)
{
    SizeX = int32(InSizeX);
    SizeY = int32(InSizeY);
    // PF_Unknown lets GetFormat fall back to RenderTargetFormat, undoing an earlier
    // InitCustomFormat.
    OverrideFormat = PF_Unknown;
    UpdateResourceImmediate(true);
}

void UTextureRenderTarget2D::InitCustomFormat(uint32 InSizeX, uint32 InSizeY, EPixelFormat InOverrideFormat, bool bInForceLinearGamma)
{
    SizeX = int32(InSizeX);
    SizeY = int32(InSizeY);
    OverrideFormat = InOverrideFormat;
    bForceLinearGamma = bInForceLinearGamma;
    UpdateResourceImmediate(true);
}

void UTextureRenderTarget2D::ResizeTarget(uint32 InSizeX, uint32 InSizeY)
{
    // Asking for the current size leaves the texels as they are; a real change clears them.
    if (SizeX != int32(InSizeX) || SizeY != int32(InSizeY))
    {
        SizeX = int32(InSizeX);
        SizeY = int32(InSizeY);
        UpdateResourceImmediate(true);
    }
}

void UTextureRenderTarget2D::UpdateResourceImmediate(bool bClearRenderTarget)
{
    const int32 Channels = ZE_GetNumChannels();
    const int32 NewX = FMath::Max(SizeX, 1);
    const int32 NewY = FMath::Max(SizeY, 1);
    // Only the channel count is compared, not the format. A switch between two four-channel
    // formats without a clear keeps the old values, not requantised.
    const bool bRemade = BufferSizeX != NewX || BufferSizeY != NewY || BufferChannels != Channels;
    if (bRemade)
    {
        BufferSizeX = NewX;
        BufferSizeY = NewY;
        BufferChannels = Channels;
        Texels.SetNumZeroed(NewX * NewY * Channels);
    }
    if (bClearRenderTarget || bRemade)
    {
        ZE_Clear(ClearColor);
    }
}

EPixelFormat UTextureRenderTarget2D::GetFormat() const
{
    if (OverrideFormat != PF_Unknown)
    {
        return OverrideFormat;
    }
    switch (RenderTargetFormat)
    {
    case RTF_R8:
        return PF_G8;
    // RG8 reports a four-channel pixel format here, so ZE_GetNumChannels tests for it before it
    // looks at GetFormat.
    case RTF_RG8:
    case RTF_RGBA8:
    case RTF_RGBA8_SRGB:
        return PF_B8G8R8A8;
    case RTF_R16f:
        return PF_R16F;
    case RTF_RG16f:
        return PF_G16R16F;
    case RTF_R32f:
        return PF_R32_FLOAT;
    case RTF_RG32f:
        return PF_G32R32F;
    case RTF_RGBA32f:
        return PF_A32B32G32R32F;
    default:
        return PF_FloatRGBA;
    }
}

int32 UTextureRenderTarget2D::ZE_GetNumChannels() const
{
    if (OverrideFormat == PF_Unknown && RenderTargetFormat == RTF_RG8)
    {
        return 2;
    }
    switch (GetFormat())
    {
    case PF_G8:
    case PF_R8:
    case PF_R16F:
    case PF_R32_FLOAT:
        return 1;
    case PF_G16R16F:
    case PF_G32R32F:
        return 2;
    default:
        return 4;
    }
}

float UTextureRenderTarget2D::Quantise(float Value) const
{
    const EPixelFormat Format = GetFormat();
    if (Format == PF_B8G8R8A8 || Format == PF_R8G8B8A8 || Format == PF_G8 || Format == PF_R8)
    {
        // Eight-bit formats clamp to 0..1 and snap to steps of 1/255: 0.25 becomes 64/255, about
        // 0.251, and 1.5 becomes 1. Float formats keep the value unchanged.
        return float(FMath::RoundToInt(FMath::Clamp(Value, 0.f, 1.f) * 255.f)) / 255.f;
    }
    return Value;
}

void UTextureRenderTarget2D::EnsureBuffer()
{
    // SizeX, SizeY and the formats are public fields that can change without a call, so each write
    // compares them with the buffer. A rebuild clears to ClearColor and loses what was drawn.
    if (Texels.IsEmpty() || BufferSizeX != FMath::Max(SizeX, 1) || BufferSizeY != FMath::Max(SizeY, 1) ||
        BufferChannels != ZE_GetNumChannels())
    {
        UpdateResourceImmediate(true);
    }
}

FLinearColor UTextureRenderTarget2D::ZE_ReadPixel(int32 X, int32 Y) const
{
    if (Texels.IsEmpty() || X < 0 || Y < 0 || X >= BufferSizeX || Y >= BufferSizeY)
    {
        return FLinearColor(0.f, 0.f, 0.f, 0.f);
    }
    // Rows are stored one after another with channels interleaved: in a buffer 4 wide with 4
    // channels, texel (1, 2) starts at (2 * 4 + 1) * 4 = 36.
    const float* Texel = &Texels[(Y * BufferSizeX + X) * BufferChannels];
    FLinearColor Out(0.f, 0.f, 0.f, 1.f);
    Out.R = Texel[0];
    if (BufferChannels >= 2)
    {
        Out.G = Texel[1];
    }
    if (BufferChannels == 4)
    {
        Out.B = Texel[2];
        Out.A = Texel[3];
    }
    return Out;
}

void UTextureRenderTarget2D::ZE_Clear(const FLinearColor& Color)
{
    if (Texels.IsEmpty())
    {
        // The remade buffer is first cleared to ClearColor through a nested ZE_Clear, which finds
        // Texels filled and goes no deeper.
        UpdateResourceImmediate(false);
    }
    const float Values[4] = {Quantise(Color.R), Quantise(Color.G), Quantise(Color.B), Quantise(Color.A)};
    for (int32 I = 0; I < Texels.Num(); ++I)
    {
        Texels[I] = Values[I % BufferChannels];
    }
}

void UTextureRenderTarget2D::ZE_WritePixel(int32 X, int32 Y, const FLinearColor& Color)
{
    EnsureBuffer();
    if (X < 0 || Y < 0 || X >= BufferSizeX || Y >= BufferSizeY)
    {
        return;
    }
    const float Values[4] = {Quantise(Color.R), Quantise(Color.G), Quantise(Color.B), Quantise(Color.A)};
    float* Texel = &Texels[(Y * BufferSizeX + X) * BufferChannels];
    for (int32 C = 0; C < BufferChannels; ++C)
    {
        Texel[C] = Values[C];
    }
}

int32 UTextureRenderTarget2D::ZE_FillShape(bool bDisc, const FVector2D& Position, const FVector2D& Size, const FLinearColor& Value,
                                           bool bMax)
{
    EnsureBuffer();
    // A negative size draws toward the other side, as the canvas does.
    const double X0 = Size.X < 0 ? Position.X + Size.X : Position.X;
    const double Y0 = Size.Y < 0 ? Position.Y + Size.Y : Position.Y;
    const double W = FMath::Abs(Size.X);
    const double H = FMath::Abs(Size.Y);
    if (W <= 0.0 || H <= 0.0)
    {
        return 0;
    }
    const double CentreX = X0 + W * 0.5;
    const double CentreY = Y0 + H * 0.5;
    const double RadiusX = W * 0.5;
    const double RadiusY = H * 0.5;
    // The loop range is rounded outward and clipped to the buffer; the centre tests below decide
    // which texels count.
    const int32 MinX = FMath::Max(FMath::FloorToInt(X0), 0);
    const int32 MinY = FMath::Max(FMath::FloorToInt(Y0), 0);
    const int32 MaxX = FMath::Min(FMath::CeilToInt(X0 + W), BufferSizeX);
    const int32 MaxY = FMath::Min(FMath::CeilToInt(Y0 + H), BufferSizeY);
    const float Values[4] = {Quantise(Value.R), Quantise(Value.G), Quantise(Value.B), Quantise(Value.A)};
    int32 Written = 0;
    for (int32 Y = MinY; Y < MaxY; ++Y)
    {
        const double PY = Y + 0.5;
        // The near edge is included and the far edge is not, so two rectangles that share an edge
        // don't both write the texels along it.
        if (PY < Y0 || PY >= Y0 + H)
        {
            continue;
        }
        for (int32 X = MinX; X < MaxX; ++X)
        {
            const double PX = X + 0.5;
            if (PX < X0 || PX >= X0 + W)
            {
                continue;
            }
            if (bDisc)
            {
                // Offsets are scaled by the radii, so an uneven size gives an ellipse. For a 4 by
                // 4 disc at the origin, texel (0, 0) gives 0.5625 + 0.5625 = 1.125 and is skipped,
                // while (1, 0) gives 0.625 and is written.
                const double DX = (PX - CentreX) / RadiusX;
                const double DY = (PY - CentreY) / RadiusY;
                if (DX * DX + DY * DY > 1.0)
                {
                    continue;
                }
            }
            float* Texel = &Texels[(Y * BufferSizeX + X) * BufferChannels];
            for (int32 C = 0; C < BufferChannels; ++C)
            {
                // With bMax a channel can only rise, so overlapping stamps keep the stronger
                // value; the texel is counted even if nothing changed.
                Texel[C] = bMax ? FMath::Max(Texel[C], Values[C]) : Values[C];
            }
            ++Written;
        }
    }
    return Written;
}

int32 UTextureRenderTarget2D::ZE_CountPassesInFrame(uint64 Frame) const
{
    int32 Count = 0;
    for (const ZE::FCanvasPassRecord& Pass : Passes)
    {
        // Only kept records are counted, so a frame whose passes were trimmed reports fewer.
        Count += Pass.Frame == Frame ? 1 : 0;
    }
    return Count;
}

void UTextureRenderTarget2D::ZE_ClearRecords()
{
    // The texels and an open pass are left alone, which is why ZE_AddDraw checks for an empty pass
    // list even while bInPass is set.
    Draws.Empty();
    SpareParameterMaps.Empty();
    Passes.Empty();
    TotalDraws = 0;
    TotalPasses = 0;
}

UCanvas* UTextureRenderTarget2D::ZE_BeginPass()
{
    if (bInPass)
    {
        // A pass left open is closed first, so a second begin starts its own record.
        ZE_EndPass();
    }
    EnsureBuffer();
    if (!Canvas)
    {
        Canvas = NewObject<UCanvas>(this, FName(TEXT("Canvas")));
    }
    Canvas->ZE_Target = this;
    Canvas->SizeX = SizeX;
    Canvas->SizeY = SizeY;
    Canvas->ClipX = float(SizeX);
    Canvas->ClipY = float(SizeY);
    bInPass = true;
    ZE::FCanvasPassRecord& Pass = Passes.AddDefaulted_GetRef();
    // Filled in before the trim, which can move the records and leave this reference stale.
    Pass.Frame = GFrameCounter;
    ++TotalPasses;
    TrimOldest(Passes, MaxKeptPasses);
    return Canvas;
}

void UTextureRenderTarget2D::ZE_EndPass()
{
    if (Canvas)
    {
        // The canvas object is kept for the next pass; only its link to the target is cut.
        Canvas->ZE_Target = nullptr;
    }
    bInPass = false;
}

ZE::FCanvasDrawRecord& UTextureRenderTarget2D::ZE_AddDraw()
{
    if (!Passes.IsEmpty() && bInPass)
    {
        ++Passes.Last().NumDraws;
    }
    // Trimmed before the append, as many as trimming after it would, so the new record stays put.
    if (Draws.Num() >= MaxKeptDraws)
    {
        // At 4096 records this drops 2049 and leaves 2047, so the new one makes 2048.
        const int32 NumDropped = Draws.Num() + 1 - MaxKeptDraws / 2;
        for (int32 Index = 0; Index < NumDropped; ++Index)
        {
            // The maps are moved out before RemoveAt destroys their records.
            SpareParameterMaps.Add(MoveTemp(Draws[Index].ScalarParameters));
        }
        Draws.RemoveAt(0, NumDropped, EAllowShrinking::No);
    }
    ZE::FCanvasDrawRecord& Record = Draws.AddDefaulted_GetRef();
    if (!SpareParameterMaps.IsEmpty())
    {
        Record.ScalarParameters = SpareParameterMaps.Pop(EAllowShrinking::No);
        // The recycled map still holds the old draw's parameters until this empties it.
        Record.ScalarParameters.Reset();
    }
    ++TotalDraws;
    return Record;
}

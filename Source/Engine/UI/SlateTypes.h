// The UI's value types: margins, anchors, colours, brushes, fonts and widget styles. Widgets hold
// them, layout reads them and painting copies them into recorded draw elements. Fonts are an
// identity (family, typeface, size, outline) carried into text elements; only the screenshot
// renderer opens their files, to draw glyphs in the layout metric's cells.
#pragma once

#include "Core/Array.h"
#include "Core/Color.h"
#include "Core/CoreTypes.h"
#include "Core/Name.h"
#include "Core/SharedPointer.h"
#include "Core/String.h"
#include "Core/Tuple.h"
#include "Core/Vector2D.h"
#include "Core/Vector4.h"
#include "UI/Geometry.h"
#include "UObject/ObjectHandle.h"
#include "UObject/ObjectMacros.h"
#include "UObject/ObjectPtr.h"

class UObject;

// ---- Alignment and layout enums ----

enum EHorizontalAlignment : uint8
{
    // Values follow the order of declaration, starting at 0, so a value inserted in the middle
    // shifts the later ones and changes the meaning of numbers already stored.
    HAlign_Fill,
    HAlign_Left,
    HAlign_Center,
    HAlign_Right,
};

enum EVerticalAlignment : uint8
{
    VAlign_Fill,
    VAlign_Top,
    VAlign_Center,
    VAlign_Bottom,
};

// The margin helpers test only for Orient_Horizontal and treat any other value as vertical.
enum EOrientation : uint8
{
    Orient_Horizontal,
    Orient_Vertical,
};

namespace ETextJustify
{
// A plain enum inside a namespace: names such as Left or Fill stay out of the global scope, so
// ESlateSizeRule::Fill and EStretch::Fill can coexist, while values still convert to integers. The
// type itself is written ETextJustify::Type.
enum Type : uint8
{
    Left,
    Center,
    Right,
    InvariantLeft,
    InvariantRight,
};
}

enum class EWidgetClipping : uint8
{
    Inherit,
    ClipToBounds,
    ClipToBoundsWithoutIntersecting,
    ClipToBoundsAlways,
    OnDemand,
};

namespace ESlateSizeRule
{
// Automatic is the zero value, yet FSlateChildSize defaults to Fill through its initializer.
// Zeroed memory and a default-constructed size therefore mean different things.
enum Type : uint8
{
    Automatic,
    Fill,
};
}

namespace EStretch
{
enum Type : uint8
{
    None,
    Fill,
    ScaleToFit,
    ScaleToFitX,
    ScaleToFitY,
    ScaleToFill,
    ScaleBySafeZone,
    UserSpecified,
    UserSpecifiedWithClipping,
};
}

namespace EStretchDirection
{
enum Type : uint8
{
    Both,
    DownOnly,
    UpOnly,
};
}

namespace EProgressBarFillType
{
enum Type : uint8
{
    LeftToRight,
    RightToLeft,
    FillFromCenter,
    FillFromCenterHorizontal,
    FillFromCenterVertical,
    TopToBottom,
    BottomToTop,
};
}

namespace EProgressBarFillStyle
{
enum Type : uint8
{
    Mask,
    Scale,
};
}

// ---- Margins and anchors ----

struct FMargin
{
    // Has its counterpart in the ZE_BEGIN_REFLECT_STRUCT(FMargin) block of the .cpp file. A new
    // field that should be reflected needs a ZE_PROPERTY line there.
    GENERATED_BODY(FMargin)

    FMargin() = default;
    // Not explicit, so a bare number can be passed where a margin is expected: 4 means 4 on each
    // side.
    FMargin(float Uniform) : Left(Uniform), Top(Uniform), Right(Uniform), Bottom(Uniform) {}
    // FMargin(8, 2) gives 8 on the left and right and 2 on the top and bottom.
    FMargin(float Horizontal, float Vertical) : Left(Horizontal), Top(Vertical), Right(Horizontal), Bottom(Vertical) {}
    // Clockwise from the left, which differs from the top-first order used in CSS.
    FMargin(float InLeft, float InTop, float InRight, float InBottom) : Left(InLeft), Top(InTop), Right(InRight), Bottom(InBottom) {}
    // X serves both left and right, Y both top and bottom. Explicit, so a size or position does
    // not turn into a margin unnoticed.
    explicit FMargin(const FVector2D& InHorizontalAndVertical)
        : Left(float(InHorizontalAndVertical.X)), Top(float(InHorizontalAndVertical.Y)), Right(float(InHorizontalAndVertical.X)),
          Bottom(float(InHorizontalAndVertical.Y))
    {
    }
    // Maps X, Y, Z, W to left, top, right, bottom, each narrowed to float.
    explicit FMargin(const FVector4& InVector)
        : Left(float(InVector.X)), Top(float(InVector.Y)), Right(float(InVector.Z)), Bottom(float(InVector.W))
    {
    }

    // Left + Right, Top + Bottom.
    UE::Slate::FDeprecateVector2DResult GetDesiredSize() const { return FVector2D(Left + Right, Top + Bottom); }
    // The offset from the outer corner to the content inside the margin.
    UE::Slate::FDeprecateVector2DResult GetTopLeft() const { return FVector2D(Left, Top); }
    // For callers that know the axis at compile time; it gives the same sums as the runtime
    // overload.
    template <EOrientation Orientation> float GetTotalSpaceAlong() const
    {
        return Orientation == Orient_Horizontal ? Left + Right : Top + Bottom;
    }
    // For the margin (1, 2, 3, 4) the horizontal total is 1 + 3 = 4 and the vertical total is 2 +
    // 4 = 6.
    float GetTotalSpaceAlong(EOrientation Orientation) const { return Orientation == Orient_Horizontal ? Left + Right : Top + Bottom; }

    FMargin operator+(const FMargin& O) const { return FMargin(Left + O.Left, Top + O.Top, Right + O.Right, Bottom + O.Bottom); }
    // Sides are not clamped, so subtracting a larger margin leaves negative ones.
    FMargin operator-(const FMargin& O) const { return FMargin(Left - O.Left, Top - O.Top, Right - O.Right, Bottom - O.Bottom); }
    FMargin operator*(float Scale) const { return FMargin(Left * Scale, Top * Scale, Right * Scale, Bottom * Scale); }
    // Multiplies side by side, which allows a separate scale for each side.
    FMargin operator*(const FMargin& O) const { return FMargin(Left * O.Left, Top * O.Top, Right * O.Right, Bottom * O.Bottom); }
    // Exact float comparison without tolerance: margins reached by different arithmetic may differ
    // in the last bit and compare unequal.
    bool operator==(const FMargin& O) const { return Left == O.Left && Top == O.Top && Right == O.Right && Bottom == O.Bottom; }
    bool operator!=(const FMargin& O) const { return !(*this == O); }

    // The initializers matter because the default constructor is defaulted; they are what makes
    // FMargin() a zero margin.
    float Left = 0.f;
    float Top = 0.f;
    float Right = 0.f;
    float Bottom = 0.f;
};

// How much of a box a slot takes: its desired size (Automatic) or a weighted share of the rest.
struct FSlateChildSize
{
    GENERATED_BODY(FSlateChildSize)

    FSlateChildSize() = default;
    // Implicit, so a rule alone can be passed as a size. The weight is then 1, and another weight
    // has to be assigned to Value afterwards.
    FSlateChildSize(ESlateSizeRule::Type InSizeRule) : Value(1.f), SizeRule(InSizeRule) {}

    float Value = 1.f;
    ESlateSizeRule::Type SizeRule = ESlateSizeRule::Fill;
};

// Fractions of the parent's size; equal minimum and maximum on an axis is a point anchor.
struct FAnchors
{
    GENERATED_BODY(FAnchors)

    FAnchors() : Minimum(0.0, 0.0), Maximum(0.0, 0.0) {}
    // One fraction for both axes of both corners, hence a point anchor: 0.5 is the centre of the
    // parent.
    FAnchors(float UnifromAnchors) : Minimum(UnifromAnchors, UnifromAnchors), Maximum(UnifromAnchors, UnifromAnchors) {}
    // A point anchor too, with separate axes: (1, 0) is the top right corner of the parent.
    FAnchors(float Horizontal, float Vertical) : Minimum(Horizontal, Vertical), Maximum(Horizontal, Vertical) {}
    // (0, 0, 1, 1) spans the whole parent, while (0, 0, 1, 0) stretches along the top edge only,
    // since its Y values are equal.
    FAnchors(float MinX, float MinY, float MaxX, float MaxY) : Minimum(MinX, MinY), Maximum(MaxX, MaxY) {}

    // An exact test for difference, not for order: a minimum above the maximum also counts as
    // stretched.
    bool IsStretchedHorizontal() const { return Minimum.X != Maximum.X; }
    bool IsStretchedVertical() const { return Minimum.Y != Maximum.Y; }
    bool operator==(const FAnchors& O) const { return Minimum == O.Minimum && Maximum == O.Maximum; }
    bool operator!=(const FAnchors& O) const { return !(*this == O); }

    // Nothing here limits the fractions to the range 0 to 1 or keeps Minimum below Maximum.
    FVector2D Minimum;
    FVector2D Maximum;
};

// ---- Colours ----

namespace ESlateColorStylingMode
{
enum Type : uint8
{
    UseColor_Specified,
    UseColor_ColorTable,
    UseColor_Foreground,
    UseColor_Foreground_Subdued,
};
}

// A colour, or "the foreground colour of whoever paints me".
struct FSlateColor
{
    GENERATED_BODY(FSlateColor)

    FSlateColor() : SpecifiedColor(FLinearColor::White), ColorUseRule(ESlateColorStylingMode::UseColor_Foreground) {}
    // Implicit, which is why FLinearColor::White can serve as the default for FSlateColor
    // parameters such as a brush tint.
    FSlateColor(const FLinearColor& InColor) : SpecifiedColor(InColor), ColorUseRule(ESlateColorStylingMode::UseColor_Specified) {}
    FSlateColor(const FColor& InColor);

    // The default constructor already picks this rule; setting it again keeps the function right
    // if that default changes. SpecifiedColor stays white and GetColor does not read it.
    static FSlateColor UseForeground()
    {
        FSlateColor Color;
        Color.ColorUseRule = ESlateColorStylingMode::UseColor_Foreground;
        return Color;
    }
    static FSlateColor UseSubduedForeground()
    {
        FSlateColor Color;
        Color.ColorUseRule = ESlateColorStylingMode::UseColor_Foreground_Subdued;
        return Color;
    }

    const FLinearColor& GetColor(const FWidgetStyle& InWidgetStyle) const;
    // Returns the stored colour whatever the rule is. For a colour made by UseForeground that is
    // plain white, not what gets painted; use GetColor for that.
    FLinearColor GetSpecifiedColor() const { return SpecifiedColor; }
    // False for UseColor_ColorTable as well, although GetColor returns the stored colour in that
    // case.
    bool IsColorSpecified() const { return ColorUseRule == ESlateColorStylingMode::UseColor_Specified; }
    // The stored colour counts even under a foreground rule, so two such colours can resolve alike
    // and still compare unequal.
    bool operator==(const FSlateColor& O) const { return ColorUseRule == O.ColorUseRule && SpecifiedColor == O.SpecifiedColor; }
    bool operator!=(const FSlateColor& O) const { return !(*this == O); }

    // Neither field has an initializer, so a new constructor must set the rule; left out, GetColor
    // would switch on an indeterminate value.
    FLinearColor SpecifiedColor;
    ESlateColorStylingMode::Type ColorUseRule;
};

// ---- Resources ----

// What the renderer draws a brush with. Brushes naming the same resource object or resource name
// share one handle; an invalid handle has id 0.
class FSlateResourceHandle
{
public:
    FSlateResourceHandle() = default;
    bool IsValid() const { return ZE_Id != 0; }
    // The id alone decides. Name and object only describe the resource, and two invalid handles
    // are equal because both have id 0.
    bool operator==(const FSlateResourceHandle& O) const { return ZE_Id == O.ZE_Id; }
    bool operator!=(const FSlateResourceHandle& O) const { return ZE_Id != O.ZE_Id; }

    // ---- ZE ----
    int32 ZE_GetId() const { return ZE_Id; }
    FName ZE_GetResourceName() const { return ZE_ResourceName; }
    // Resolved again on each call instead of being kept as a pointer in the handle.
    UObject* ZE_GetResourceObject() const { return ZE::ResolveObjectHandle(ZE_ResourceObject); }
    // The fields are private and have no setters, so a handle with a non-zero id starts here and
    // spreads by copying.
    static FSlateResourceHandle ZE_Make(int32 Id, FName ResourceName, const UObject* ResourceObject);

private:
    // 0 is reserved for "no resource" and is what a default-constructed handle holds.
    int32 ZE_Id = 0;
    FName ZE_ResourceName;
    ZE::FObjectHandle ZE_ResourceObject;
};

// ---- Brushes ----

namespace ESlateBrushDrawType
{
// NoDrawType is the zero value, but FSlateBrush::DrawAs starts as Image, so a default brush does
// draw.
enum Type : uint8
{
    NoDrawType,
    Box,
    Border,
    Image,
    RoundedBox,
};
}

namespace ESlateBrushTileType
{
enum Type : uint8
{
    NoTile,
    Horizontal,
    Vertical,
    Both,
};
}

namespace ESlateBrushMirrorType
{
enum Type : uint8
{
    NoMirror,
    Horizontal,
    Vertical,
    Both,
};
}

namespace ESlateBrushImageType
{
enum Type : uint8
{
    NoImage,
    FullColor,
    Linear,
    Vector,
};
}

namespace ESlateBrushRoundingType
{
// HalfHeightRadius is the default in the outline settings. The rounded box brushes switch to
// FixedRadius so that their given radii go with a matching rule.
enum Type : uint8
{
    FixedRadius,
    HalfHeightRadius,
};
}

// The constructors cover combinations of radii, colour and width, but none sets RoundingType. Code
// that passes its own radii and wants FixedRadius assigns it after construction, as
// FSlateRoundedBoxBrush does.
struct FSlateBrushOutlineSettings
{
    GENERATED_BODY(FSlateBrushOutlineSettings)

    FSlateBrushOutlineSettings() : CornerRadii(0.0, 0.0, 0.0, 0.0), Color(FLinearColor::Transparent) {}
    // Explicit, so that a bare number is not silently taken as a corner radius. The width stays 0,
    // meaning rounding without an outline.
    explicit FSlateBrushOutlineSettings(float InUniformRadius)
        : CornerRadii(InUniformRadius, InUniformRadius, InUniformRadius, InUniformRadius), Color(FLinearColor::Transparent)
    {
    }
    // An outline around square corners, as the four radii are zero.
    FSlateBrushOutlineSettings(const FSlateColor& InColor, float InWidth) : CornerRadii(0.0, 0.0, 0.0, 0.0), Color(InColor), Width(InWidth)
    {
    }
    FSlateBrushOutlineSettings(float InUniformRadius, const FSlateColor& InColor, float InWidth)
        : CornerRadii(InUniformRadius, InUniformRadius, InUniformRadius, InUniformRadius), Color(InColor), Width(InWidth)
    {
    }
    explicit FSlateBrushOutlineSettings(const FVector4& InRadii) : CornerRadii(InRadii), Color(FLinearColor::Transparent) {}
    FSlateBrushOutlineSettings(const FVector4& InRadii, const FSlateColor& InColor, float InWidth)
        : CornerRadii(InRadii), Color(InColor), Width(InWidth)
    {
    }

    bool operator==(const FSlateBrushOutlineSettings& O) const
    {
        return CornerRadii == O.CornerRadii && Color == O.Color && Width == O.Width && RoundingType == O.RoundingType &&
               bUseBrushTransparency == O.bUseBrushTransparency;
    }

    // Top-left, top-right, bottom-right, bottom-left.
    FVector4 CornerRadii;
    // Constructors without a colour argument pass Transparent on purpose: a default FSlateColor
    // would follow the foreground.
    FSlateColor Color;
    float Width = 0.f;
    ESlateBrushRoundingType::Type RoundingType = ESlateBrushRoundingType::HalfHeightRadius;
    bool bUseBrushTransparency = false;
};

// How to draw a rectangle: plain, with a resource (texture, material), rounded, or not at all.
struct FSlateBrush
{
    GENERATED_BODY(FSlateBrush)

    FSlateBrush();
    // The resource object comes last, after the tint, so passing an object means spelling out the
    // tint too.
    FSlateBrush(ESlateBrushDrawType::Type InDrawType, FName InResourceName, const FMargin& InMargin, ESlateBrushTileType::Type InTiling,
                ESlateBrushImageType::Type InImageType, const FVector2D& InImageSize, const FSlateColor& InTint = FLinearColor::White,
                UObject* InObjectResource = nullptr);

    void SetResourceObject(UObject* InResourceObject);
    UObject* GetResourceObject() const { return ResourceObject.Get(); }
    FName GetResourceName() const { return ResourceName; }
    // A reference into the brush; copy it if the brush may change or go away.
    const FVector2D& GetImageSize() const { return ImageSize; }
    void SetImageSize(const FVector2D& InImageSize) { ImageSize = InImageSize; }
    ESlateBrushDrawType::Type GetDrawType() const { return DrawAs; }
    // Resolves a foreground tint against the given style, so one brush can give different colours
    // in different widgets. The result is a copy and does not depend on the lifetime of the brush.
    FLinearColor GetTint(const FWidgetStyle& InWidgetStyle) const { return TintColor.GetColor(InWidgetStyle); }
    const FMargin& GetMargin() const { return Margin; }
    // Looks only at the object; a brush that names its resource by ResourceName alone gives false.
    bool HasUObject() const { return ResourceObject.Get() != nullptr; }
    // The renderer's handle for this brush's resource (invalid without a renderer).
    FSlateResourceHandle GetRenderingResource() const;

    bool operator==(const FSlateBrush& O) const;
    bool operator!=(const FSlateBrush& O) const { return !(*this == O); }

    FVector2D ImageSize;
    FMargin Margin;
    // Set by both constructors, since the type's own default would follow the foreground rather
    // than be white.
    FSlateColor TintColor;
    FSlateBrushOutlineSettings OutlineSettings;
    // An object and a name are two ways to identify the resource. The image brush constructors
    // fill one of them, and equality compares both.
    TObjectPtr<UObject> ResourceObject;
    FName ResourceName;
    ESlateBrushDrawType::Type DrawAs = ESlateBrushDrawType::Image;
    ESlateBrushTileType::Type Tiling = ESlateBrushTileType::NoTile;
    ESlateBrushMirrorType::Type Mirroring = ESlateBrushMirrorType::NoMirror;
    ESlateBrushImageType::Type ImageType = ESlateBrushImageType::NoImage;
};

// A plain tint over the white resource.
struct FSlateColorBrush : public FSlateBrush
{
    // The three forms let a colour of either type, or a foreground rule, be passed where a colour
    // brush is expected.
    FSlateColorBrush(const FLinearColor& InColor);
    FSlateColorBrush(const FColor& InColor);
    FSlateColorBrush(const FSlateColor& InColor);
};

// A box with rounded corners and an optional outline; the renderer draws the rounding.
struct FSlateRoundedBoxBrush : public FSlateBrush
{
    FSlateRoundedBoxBrush(const FSlateColor& InFillColor, float InRadius, const FSlateColor& InOutlineColor, float InOutlineWidth,
                          const FVector2D& InImageSize = FVector2D::ZeroVector);
    // The default radius 0 gives square corners, still drawn as RoundedBox and not as Image.
    FSlateRoundedBoxBrush(const FSlateColor& InFillColor, float InRadius = 0.f, const FVector2D& InImageSize = FVector2D::ZeroVector);
    FSlateRoundedBoxBrush(const FSlateColor& InFillColor, const FVector4& InRadii, const FSlateColor& InOutlineColor, float InOutlineWidth,
                          const FVector2D& InImageSize = FVector2D::ZeroVector);
    // A four-component vector selects the per-corner form and a single number the uniform one;
    // both delegate to the overload with an outline.
    FSlateRoundedBoxBrush(const FSlateColor& InFillColor, const FVector4& InRadii, const FVector2D& InImageSize = FVector2D::ZeroVector);
};

// An image of a resource object (a texture or material) at a size.
struct FSlateImageBrush : public FSlateBrush
{
    FSlateImageBrush(UObject* InResourceObject, const FVector2D& InImageSize, const FSlateColor& InTint = FLinearColor::White);
    FSlateImageBrush(FName InResourceName, const FVector2D& InImageSize, const FSlateColor& InTint = FLinearColor::White);
};

// Draws nothing.
struct FSlateNoResource : public FSlateBrush
{
    // Adds no fields, like the other derived brushes here, so copying one into a plain
    // FSlateBrush, as the core style's map does, loses nothing.
    FSlateNoResource(const FVector2D& InImageSize = FVector2D::ZeroVector);
};

// ---- Fonts ----

enum class EFontHinting : uint8
{
    // Scoped, unlike the namespaced enums above, so values do not convert to integers and None
    // needs its qualifier.
    Default,
    Auto,
    AutoLight,
    Monochrome,
    None,
};

enum class EFontLoadingPolicy : uint8
{
    LazyLoad,
    Stream,
    Inline,
};

struct FFontOutlineSettings
{
    GENERATED_BODY(FFontOutlineSettings)

    FFontOutlineSettings() = default;
    // Implicit, so a plain size can be passed as an outline: 2 means a black outline of size 2.
    FFontOutlineSettings(int32 InOutlineSize, FLinearColor InColor = FLinearColor::Black)
        : OutlineSize(InOutlineSize), OutlineColor(InColor)
    {
    }

    // A looser test than IsIdenticalTo: colour, material and the drop shadow flag are left out.
    // Outlines of size 2 in red and in blue are the same here but differ there.
    bool IsIdenticalToForCaching(const FFontOutlineSettings& O) const
    {
        return OutlineSize == O.OutlineSize && bSeparateFillAlpha == O.bSeparateFillAlpha;
    }
    // The full comparison, used by operator== and by FSlateFontInfo. A new field belongs here if
    // it can change how the outline looks.
    bool IsIdenticalTo(const FFontOutlineSettings& O) const
    {
        return OutlineSize == O.OutlineSize && OutlineColor == O.OutlineColor && bSeparateFillAlpha == O.bSeparateFillAlpha &&
               bApplyOutlineToDropShadows == O.bApplyOutlineToDropShadows && OutlineMaterial.Get() == O.OutlineMaterial.Get();
    }
    bool operator==(const FFontOutlineSettings& O) const { return IsIdenticalTo(O); }

    // Default-constructed in the .cpp file, so its outline size is 0.
    static const FFontOutlineSettings NoOutline;

    int32 OutlineSize = 0;
    bool bSeparateFillAlpha = false;
    bool bApplyOutlineToDropShadows = false;
    TObjectPtr<UObject> OutlineMaterial;
    FLinearColor OutlineColor = FLinearColor::Black;
};

// One font face: an asset (UFontFace) or a file.
struct FFontData
{
    FFontData() = default;
    // For a UFontFace, hinting and policy come from the asset, which is why they are not
    // parameters.
    explicit FFontData(const UObject* InFontFaceAsset, int32 InSubFaceIndex = 0);
    FFontData(FString InFontFilename, EFontHinting InHinting = EFontHinting::Default,
              EFontLoadingPolicy InLoadingPolicy = EFontLoadingPolicy::LazyLoad, int32 InSubFaceIndex = 0);

    // False for a default value, and so for a typeface entry that was given only a name.
    bool HasFont() const { return FontFaceAsset != nullptr || !FontFilename.IsEmpty(); }
    const UObject* GetFontFaceAsset() const { return FontFaceAsset; }
    // The asset's file when an asset is set.
    FString GetFontFilename() const;
    EFontHinting GetHinting() const { return Hinting; }
    EFontLoadingPolicy GetLoadingPolicy() const { return LoadingPolicy; }
    int32 GetSubFaceIndex() const { return SubFaceIndex; }
    // Identity is asset, file and sub-face index. Hinting and loading policy do not take part, so
    // the same file loaded with another hinting compares equal.
    bool operator==(const FFontData& O) const
    {
        return FontFaceAsset == O.FontFaceAsset && FontFilename == O.FontFilename && SubFaceIndex == O.SubFaceIndex;
    }

private:
    // Filled only by the file constructor, just as FontFaceAsset is set only by the asset
    // constructor.
    FString FontFilename;
    EFontHinting Hinting = EFontHinting::Default;
    EFontLoadingPolicy LoadingPolicy = EFontLoadingPolicy::LazyLoad;
    int32 SubFaceIndex = 0;
    // A borrowed pointer: storing it here takes no ownership of the asset.
    const UObject* FontFaceAsset = nullptr;
};

struct FTypefaceEntry
{
    FTypefaceEntry() = default;
    // Declares a face by name with no asset or file behind it, as the built-in default family
    // does.
    explicit FTypefaceEntry(const FName InFontName) : Name(InFontName) {}
    // The file name is taken by value and moved on, so a caller passing a temporary pays for no
    // copy.
    FTypefaceEntry(const FName InFontName, FString InFontFilename, const EFontHinting InHinting = EFontHinting::Default,
                   const EFontLoadingPolicy InLoadingPolicy = EFontLoadingPolicy::LazyLoad)
        : Name(InFontName), Font(MoveTemp(InFontFilename), InHinting, InLoadingPolicy)
    {
    }
    FTypefaceEntry(const FName InFontName, const UObject* InFontFaceAsset, const int32 InSubFaceIndex = 0)
        : Name(InFontName), Font(InFontFaceAsset, InSubFaceIndex)
    {
    }

    FName Name;
    FFontData Font;
};

// A set of named faces ("Regular", "Bold") of one family.
struct FTypeface
{
    FTypeface() = default;
    FTypeface(const FName InFontName, FString InFontFilename, const EFontHinting InHinting = EFontHinting::Default,
              const EFontLoadingPolicy InLoadingPolicy = EFontLoadingPolicy::LazyLoad)
    {
        Fonts.Emplace(InFontName, MoveTemp(InFontFilename), InHinting, InLoadingPolicy);
    }
    // Returns the typeface so that calls can be chained. A repeated name is not rejected: it is
    // added after the first entry, which ZE_FindFont keeps returning.
    FTypeface& AppendFont(const FName InFontName, FString InFontFilename, const EFontHinting InHinting = EFontHinting::Default,
                          const EFontLoadingPolicy InLoadingPolicy = EFontLoadingPolicy::LazyLoad)
    {
        Fonts.Emplace(InFontName, MoveTemp(InFontFilename), InHinting, InLoadingPolicy);
        return *this;
    }
    // Null when no face has this name. The pointer leads into Fonts, so appending another face may
    // reallocate the array and invalidate it.
    const FTypefaceEntry* ZE_FindFont(FName InName) const
    {
        return Fonts.FindByPredicate([InName](const FTypefaceEntry& E) { return E.Name == InName; });
    }

    TArray<FTypefaceEntry> Fonts;
};

struct FCompositeFallbackFont
{
    FTypeface Typeface;
    // 1 leaves the size unchanged.
    float ScalingFactor = 1.f;
};

// Extends the scaled typeface with the characters it applies to. Both ends of a range count, so
// the pair (65, 90) covers A to Z, 26 characters.
struct FCompositeSubFont : public FCompositeFallbackFont
{
    // Inclusive character ranges this sub-font covers.
    TArray<TPair<int32, int32>> CharacterRanges;
    FString Cultures;
    FName EditorName;
};

// A font family: the default typeface, a fallback for characters it lacks, and sub-fonts.
struct FCompositeFont
{
    FCompositeFont() = default;
    // Fills only the default typeface, with a single face; the fallback and the sub-fonts start
    // empty.
    FCompositeFont(const FName InFontName, FString InFontFilename, const EFontHinting InHinting = EFontHinting::Default,
                   const EFontLoadingPolicy InLoadingPolicy = EFontLoadingPolicy::LazyLoad)
        : DefaultTypeface(InFontName, MoveTemp(InFontFilename), InHinting, InLoadingPolicy)
    {
    }
    // Virtual because derived families can be deleted through a pointer to this base.
    virtual ~FCompositeFont() = default;
    // Raises the revision so that a holder that remembered the old number can tell the family
    // changed. Editing the typefaces does not do this by itself; call it after such an edit.
    void MakeDirty() { ++ZE_Revision; }

    FTypeface DefaultTypeface;
    FCompositeFallbackFont FallbackTypeface;
    TArray<FCompositeSubFont> SubTypefaces;
    int32 ZE_Revision = 0;
};

// A composite font owned by code (shared pointers), not by an asset.
struct FStandaloneCompositeFont : public FCompositeFont
{
    // Adds no data to the base and only marks who owns the family.
    FStandaloneCompositeFont() = default;
    FStandaloneCompositeFont(const FName InFontName, FString InFontFilename, const EFontHinting InHinting = EFontHinting::Default,
                             const EFontLoadingPolicy InLoadingPolicy = EFontLoadingPolicy::LazyLoad)
        : FCompositeFont(InFontName, MoveTemp(InFontFilename), InHinting, InLoadingPolicy)
    {
    }
};

// A font to draw text with: a family (composite font or font asset), a typeface, a size in
// points and an outline. Measuring uses only size, outline and letter spacing: every character is equally wide.
struct FSlateFontInfo
{
    GENERATED_BODY(FSlateFontInfo)

    FSlateFontInfo() = default;
    // The typeface defaults to NAME_None and the outline to size 0. The outline is copied, so
    // later changes to the argument have no effect.
    FSlateFontInfo(TSharedPtr<const FCompositeFont> InCompositeFont, const float InSize, const FName& InTypefaceFontName = NAME_None,
                   const FFontOutlineSettings& InOutlineSettings = FFontOutlineSettings());
    FSlateFontInfo(const UObject* InFontObject, const float InSize, const FName& InTypefaceFontName = NAME_None,
                   const FFontOutlineSettings& InOutlineSettings = FFontOutlineSettings());
    // Legacy forms: a font by name alone, carrying no family.
    FSlateFontInfo(const FName& InFontName, float InSize, EFontHinting InHinting = EFontHinting::Default);
    // The text is converted to an FName and stored as the typeface name, so the four legacy forms
    // give the same kind of font.
    FSlateFontInfo(const FString& InFontName, float InSize, EFontHinting InHinting = EFontHinting::Default);
    FSlateFontInfo(const ANSICHAR* InFontName, float InSize, EFontHinting InHinting = EFontHinting::Default);
    FSlateFontInfo(const TCHAR* InFontName, float InSize, EFontHinting InHinting = EFontHinting::Default);

    // A family is set (composite font or font object).
    bool HasValidFont() const { return CompositeFont.IsValid() || FontObject != nullptr; }
    const FCompositeFont* GetCompositeFont() const;
    bool IsIdenticalTo(const FSlateFontInfo& O) const;
    // Another name for the same test, with no looser rules.
    bool IsLegacyIdenticalTo(const FSlateFontInfo& O) const { return IsIdenticalTo(O); }
    bool operator==(const FSlateFontInfo& O) const { return IsIdenticalTo(O); }
    bool operator!=(const FSlateFontInfo& O) const { return !IsIdenticalTo(O); }

    // The constructors set this or CompositeFont, or neither in the legacy forms. If code sets
    // both, GetCompositeFont uses CompositeFont.
    const UObject* FontObject = nullptr;
    TObjectPtr<UObject> FontMaterial;
    FFontOutlineSettings OutlineSettings;
    TSharedPtr<const FCompositeFont> CompositeFont;
    // Picks a face within the family, such as "Bold"; it is not the name of the family.
    FName TypefaceFontName;
    // Letter spacing scales with it: a spacing of 50 at size 24 adds 24 * 50 / 1000 = 1.2 per
    // character.
    float Size = 24.f;
    // Extra advance per character, in thousandths of the size.
    int32 LetterSpacing = 0;
    float SkewAmount = 0.f;
    bool bForceMonospaced = false;
    float MonospacedWidth = 1.f;
};

// ---- Widget styles ----

struct FTextBlockStyle
{
    GENERATED_BODY(FTextBlockStyle)

    FTextBlockStyle();
    // One shared const instance. Copy it to make a variant, then apply the setters to the copy.
    static const FTextBlockStyle& GetDefault();

    // Replaces the whole font, size included, so in a chain it has to come before SetFontSize,
    // whose value it would otherwise overwrite.
    FTextBlockStyle& SetFont(const FSlateFontInfo& InFont)
    {
        Font = InFont;
        return *this;
    }
    // Changes only the size and keeps family, typeface, outline and spacing.
    FTextBlockStyle& SetFontSize(float InSize)
    {
        Font.Size = InSize;
        return *this;
    }
    // Accepts a plain colour or a foreground rule, while the shadow colour below is a fixed linear
    // colour.
    FTextBlockStyle& SetColorAndOpacity(const FSlateColor& InColor)
    {
        ColorAndOpacity = InColor;
        return *this;
    }
    FTextBlockStyle& SetShadowOffset(const FVector2D& InOffset)
    {
        ShadowOffset = InOffset;
        return *this;
    }
    FTextBlockStyle& SetShadowColorAndOpacity(const FLinearColor& InColor)
    {
        ShadowColorAndOpacity = InColor;
        return *this;
    }

    FSlateFontInfo Font;
    FSlateColor ColorAndOpacity;
    // Zero by default, with a black shadow colour already in place, so an offset is the only thing
    // to add for a black shadow.
    FVector2D ShadowOffset;
    FLinearColor ShadowColorAndOpacity;
    FSlateColor SelectedBackgroundColor;
    // This brush and the two after it are not set by the constructor and start as default white
    // image brushes.
    FSlateBrush HighlightShape;
    FSlateBrush StrikeBrush;
    FSlateBrush UnderlineBrush;
};

// Each of the four states has its own brush and foreground colour, but only normal and pressed
// have a padding. The states are independent: setting the normal brush does not change the hovered
// one.
struct FButtonStyle
{
    GENERATED_BODY(FButtonStyle)

    FButtonStyle();
    static const FButtonStyle& GetDefault();

    // The brush is copied, so a temporary such as FSlateColorBrush can be passed. The setters
    // return the style for chaining.
    FButtonStyle& SetNormal(const FSlateBrush& InBrush)
    {
        Normal = InBrush;
        return *this;
    }
    FButtonStyle& SetHovered(const FSlateBrush& InBrush)
    {
        Hovered = InBrush;
        return *this;
    }
    FButtonStyle& SetPressed(const FSlateBrush& InBrush)
    {
        Pressed = InBrush;
        return *this;
    }
    FButtonStyle& SetDisabled(const FSlateBrush& InBrush)
    {
        Disabled = InBrush;
        return *this;
    }
    FButtonStyle& SetNormalPadding(const FMargin& InPadding)
    {
        NormalPadding = InPadding;
        return *this;
    }
    // Keep the totals equal to the normal padding if the button should not change size when
    // pressed. Normal (4, 4, 4, 4) and pressed (4, 5, 4, 3) both total 8 by 8, while the content
    // moves down by 1.
    FButtonStyle& SetPressedPadding(const FMargin& InPadding)
    {
        PressedPadding = InPadding;
        return *this;
    }
    FButtonStyle& SetNormalForeground(const FSlateColor& InColor)
    {
        NormalForeground = InColor;
        return *this;
    }
    FButtonStyle& SetHoveredForeground(const FSlateColor& InColor)
    {
        HoveredForeground = InColor;
        return *this;
    }
    FButtonStyle& SetPressedForeground(const FSlateColor& InColor)
    {
        PressedForeground = InColor;
        return *this;
    }
    FButtonStyle& SetDisabledForeground(const FSlateColor& InColor)
    {
        DisabledForeground = InColor;
        return *this;
    }

    FSlateBrush Normal;
    FSlateBrush Hovered;
    FSlateBrush Pressed;
    FSlateBrush Disabled;
    // The constructor makes the four foregrounds follow the style of the painting widget until a
    // setter gives a fixed colour.
    FSlateColor NormalForeground;
    FSlateColor HoveredForeground;
    FSlateColor PressedForeground;
    FSlateColor DisabledForeground;
    FMargin NormalPadding;
    FMargin PressedPadding;
};

// Holds one brush each for the background, the fill and the marquee. Fill direction and fill style
// are separate enums and are not stored here.
struct FProgressBarStyle
{
    GENERATED_BODY(FProgressBarStyle)

    FProgressBarStyle();
    static const FProgressBarStyle& GetDefault();

    FProgressBarStyle& SetBackgroundImage(const FSlateBrush& InBrush)
    {
        BackgroundImage = InBrush;
        return *this;
    }
    FProgressBarStyle& SetFillImage(const FSlateBrush& InBrush)
    {
        FillImage = InBrush;
        return *this;
    }
    FProgressBarStyle& SetMarqueeImage(const FSlateBrush& InBrush)
    {
        MarqueeImage = InBrush;
        return *this;
    }
    // Off by default, so a style has to ask for the animation.
    FProgressBarStyle& SetEnableFillAnimation(bool bInEnableFillAnimation)
    {
        EnableFillAnimation = bInEnableFillAnimation;
        return *this;
    }

    FSlateBrush BackgroundImage;
    FSlateBrush FillImage;
    FSlateBrush MarqueeImage;
    bool EnableFillAnimation = false;
};

// ---- The core style ----

// A named set of brushes and fonts.
class ISlateStyle
{
public:
    // Virtual so that a style can be destroyed through the interface.
    virtual ~ISlateStyle() = default;
    // An unknown name gives the style's default brush, never null.
    virtual const FSlateBrush* GetBrush(const FName PropertyName, const ANSICHAR* Specifier = nullptr) const = 0;
    // Unlike GetBrush, a miss returns DefaultBrush, which is null unless the caller supplies one,
    // so check the result.
    virtual const FSlateBrush* GetOptionalBrush(const FName PropertyName, const ANSICHAR* Specifier = nullptr,
                                                const FSlateBrush* const DefaultBrush = nullptr) const = 0;
    virtual FSlateFontInfo GetFontStyle(const FName PropertyName, const ANSICHAR* Specifier = nullptr) const = 0;
    // Returns a reference, so an implementation has to keep the name in storage that outlives the
    // call, such as a member.
    virtual const FName& GetStyleSetName() const = 0;
};

// The toolkit's built-in style: "GenericWhiteBox" and "WhiteBrush" (distinct resources), "NoBrush",
// "NoBorder", "Border", and the default font family.
class FCoreStyle
{
public:
    static const ISlateStyle& Get();
    static FSlateFontInfo GetDefaultFontStyle(const FName InTypefaceFontName, const float InSize,
                                              const FFontOutlineSettings& InOutlineSettings = FFontOutlineSettings());
    // Returns the same family each time. That identity lets fonts made from it compare equal, as
    // families are compared by pointer.
    static TSharedRef<const FCompositeFont> GetDefaultFont();
    // Constant, because there is no separate start-up step: Get builds the style when it is first
    // called.
    static bool IsInitialized() { return true; }
};

// The application style; the same brushes as the core style here.
class FAppStyle
{
public:
    // The very same object as the core style, so a brush pointer obtained through either class is
    // identical.
    static const ISlateStyle& Get() { return FCoreStyle::Get(); }
    static const FSlateBrush* GetBrush(const FName PropertyName, const ANSICHAR* Specifier = nullptr)
    {
        // Inherits the fallback of the core style: an unknown name gives its "Default" brush.
        return Get().GetBrush(PropertyName, Specifier);
    }
    static FSlateFontInfo GetFontStyle(const FName PropertyName, const ANSICHAR* Specifier = nullptr)
    {
        return Get().GetFontStyle(PropertyName, Specifier);
    }
};

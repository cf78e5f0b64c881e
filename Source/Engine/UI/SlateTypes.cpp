/*
 * Lists the UI value types for reflection, then builds brushes, fonts and widget styles and
 * resolves what they refer to. A brush stores only a resource name or object; its handle comes
 * from the application's renderer on request, and its tint is resolved against a widget style. A
 * font carries its family by shared pointer or by object, plus the name of a face within it. The
 * default styles, the core style and its font family are function statics, built on first use and
 * shared by later callers, so they need no start-up call.
 */
#include "UI/SlateTypes.h"

#include "UI/FontFace.h"
#include "UI/SlateApplication.h"
#include "UObject/Casts.h"
#include "UObject/Class.h"

// These lists repeat by hand the enumerators declared in the header, in the same order. An
// enumerator added, renamed or removed there has to be changed here as well.
ZE_ENUM(EHorizontalAlignment, HAlign_Fill, HAlign_Left, HAlign_Center, HAlign_Right)
ZE_ENUM(EVerticalAlignment, VAlign_Fill, VAlign_Top, VAlign_Center, VAlign_Bottom)
ZE_ENUM(EOrientation, Orient_Horizontal, Orient_Vertical)
ZE_ENUM(ETextJustify::Type, Left, Center, Right, InvariantLeft, InvariantRight)
ZE_ENUM(EWidgetClipping, Inherit, ClipToBounds, ClipToBoundsWithoutIntersecting, ClipToBoundsAlways, OnDemand)
ZE_ENUM(ESlateSizeRule::Type, Automatic, Fill)
ZE_ENUM(EStretch::Type, None, Fill, ScaleToFit, ScaleToFitX, ScaleToFitY, ScaleToFill, ScaleBySafeZone, UserSpecified,
        UserSpecifiedWithClipping)
ZE_ENUM(EStretchDirection::Type, Both, DownOnly, UpOnly)
ZE_ENUM(EProgressBarFillType::Type, LeftToRight, RightToLeft, FillFromCenter, FillFromCenterHorizontal, FillFromCenterVertical, TopToBottom,
        BottomToTop)
ZE_ENUM(EProgressBarFillStyle::Type, Mask, Scale)
ZE_ENUM(ESlateColorStylingMode::Type, UseColor_Specified, UseColor_ColorTable, UseColor_Foreground, UseColor_Foreground_Subdued)
ZE_ENUM(ESlateBrushDrawType::Type, NoDrawType, Box, Border, Image, RoundedBox)
ZE_ENUM(ESlateBrushTileType::Type, NoTile, Horizontal, Vertical, Both)
ZE_ENUM(ESlateBrushMirrorType::Type, NoMirror, Horizontal, Vertical, Both)
ZE_ENUM(ESlateBrushImageType::Type, NoImage, FullColor, Linear, Vector)
ZE_ENUM(ESlateBrushRoundingType::Type, FixedRadius, HalfHeightRadius)
ZE_ENUM(EFontHinting, Default, Auto, AutoLight, Monochrome, None)
ZE_ENUM(EFontLoadingPolicy, LazyLoad, Stream, Inline)

ZE_BEGIN_REFLECT_STRUCT(FMargin)
ZE_PROPERTY(Left)
ZE_PROPERTY(Top)
ZE_PROPERTY(Right)
ZE_PROPERTY(Bottom)
ZE_END_REFLECT()

ZE_BEGIN_REFLECT_STRUCT(FSlateChildSize)
ZE_PROPERTY(Value)
ZE_PROPERTY(SizeRule)
ZE_END_REFLECT()

ZE_BEGIN_REFLECT_STRUCT(FAnchors)
ZE_PROPERTY(Minimum)
ZE_PROPERTY(Maximum)
ZE_END_REFLECT()

ZE_BEGIN_REFLECT_STRUCT(FSlateColor)
ZE_PROPERTY(SpecifiedColor)
ZE_PROPERTY(ColorUseRule)
ZE_END_REFLECT()

ZE_BEGIN_REFLECT_STRUCT(FSlateBrushOutlineSettings)
ZE_PROPERTY(CornerRadii)
ZE_PROPERTY(Color)
ZE_PROPERTY(Width)
ZE_PROPERTY(RoundingType)
ZE_PROPERTY(bUseBrushTransparency)
ZE_END_REFLECT()

ZE_BEGIN_REFLECT_STRUCT(FSlateBrush)
ZE_PROPERTY(ImageSize)
ZE_PROPERTY(Margin)
ZE_PROPERTY(TintColor)
ZE_PROPERTY(OutlineSettings)
ZE_PROPERTY(ResourceObject)
ZE_PROPERTY(ResourceName)
ZE_PROPERTY(DrawAs)
ZE_PROPERTY(Tiling)
ZE_PROPERTY(Mirroring)
ZE_PROPERTY(ImageType)
ZE_END_REFLECT()

ZE_BEGIN_REFLECT_STRUCT(FFontOutlineSettings)
ZE_PROPERTY(OutlineSize)
ZE_PROPERTY(bSeparateFillAlpha)
ZE_PROPERTY(bApplyOutlineToDropShadows)
ZE_PROPERTY(OutlineMaterial)
ZE_PROPERTY(OutlineColor)
ZE_END_REFLECT()

ZE_BEGIN_REFLECT_STRUCT(FSlateFontInfo)
ZE_PROPERTY(FontMaterial)
ZE_PROPERTY(OutlineSettings)
ZE_PROPERTY(TypefaceFontName)
ZE_PROPERTY(Size)
ZE_PROPERTY(LetterSpacing)
ZE_PROPERTY(SkewAmount)
ZE_END_REFLECT()

ZE_BEGIN_REFLECT_STRUCT(FTextBlockStyle)
ZE_PROPERTY(Font)
ZE_PROPERTY(ColorAndOpacity)
ZE_PROPERTY(ShadowOffset)
ZE_PROPERTY(ShadowColorAndOpacity)
ZE_END_REFLECT()

ZE_BEGIN_REFLECT_STRUCT(FButtonStyle)
ZE_PROPERTY(Normal)
ZE_PROPERTY(Hovered)
ZE_PROPERTY(Pressed)
ZE_PROPERTY(Disabled)
ZE_PROPERTY(NormalForeground)
ZE_PROPERTY(HoveredForeground)
ZE_PROPERTY(PressedForeground)
ZE_PROPERTY(DisabledForeground)
ZE_PROPERTY(NormalPadding)
ZE_PROPERTY(PressedPadding)
ZE_END_REFLECT()

ZE_BEGIN_REFLECT_STRUCT(FProgressBarStyle)
ZE_PROPERTY(BackgroundImage)
ZE_PROPERTY(FillImage)
ZE_PROPERTY(MarqueeImage)
ZE_PROPERTY(EnableFillAnimation)
ZE_END_REFLECT()

// ---- Colours ----

FSlateColor::FSlateColor(const FColor& InColor)
    : SpecifiedColor(FLinearColor(InColor)), ColorUseRule(ESlateColorStylingMode::UseColor_Specified)
{
}

// The result can be a reference to this colour's own SpecifiedColor, so it must not outlive the
// FSlateColor. FSlateBrush::GetTint copies it for that reason.
const FLinearColor& FSlateColor::GetColor(const FWidgetStyle& InWidgetStyle) const
{
    // Under the two foreground rules SpecifiedColor is not read at all; the colour comes from the
    // widget style passed in.
    switch (ColorUseRule)
    {
    case ESlateColorStylingMode::UseColor_Foreground:
        return InWidgetStyle.GetForegroundColor();
    case ESlateColorStylingMode::UseColor_Foreground_Subdued:
        return InWidgetStyle.GetSubduedForegroundColor();
    // Takes both UseColor_Specified and UseColor_ColorTable: no table is looked up, and a table
    // colour resolves to the stored one.
    default:
        return SpecifiedColor;
    }
}

// ---- Resources and brushes ----

FSlateResourceHandle FSlateResourceHandle::ZE_Make(int32 Id, FName ResourceName, const UObject* ResourceObject)
{
    FSlateResourceHandle Handle;
    // An Id of 0 would give a handle that IsValid reports as invalid, so real resources need a
    // non-zero id.
    Handle.ZE_Id = Id;
    Handle.ZE_ResourceName = ResourceName;
    // The object is kept as an object handle and turned back into a pointer at each
    // ZE_GetResourceObject call.
    Handle.ZE_ResourceObject = ZE::MakeObjectHandle(ResourceObject);
    return Handle;
}

// The white tint is set explicitly because a default FSlateColor follows the foreground colour
// instead. The remaining fields keep their header defaults, which make this an untiled Image brush
// without a resource.
FSlateBrush::FSlateBrush() : ImageSize(32.0, 32.0), TintColor(FLinearColor::White) {}

// Mirroring and outline are not parameters: they start as NoMirror and as a zero-width outline
// with zero radii, and a caller that wants others sets the fields afterwards.
FSlateBrush::FSlateBrush(ESlateBrushDrawType::Type InDrawType, FName InResourceName, const FMargin& InMargin,
                         ESlateBrushTileType::Type InTiling, ESlateBrushImageType::Type InImageType, const FVector2D& InImageSize,
                         const FSlateColor& InTint, UObject* InObjectResource)
    : ImageSize(InImageSize), Margin(InMargin), TintColor(InTint), ResourceObject(InObjectResource), ResourceName(InResourceName),
      DrawAs(InDrawType), Tiling(InTiling), ImageType(InImageType)
{
}

// Replaces the object alone. ResourceName, ImageType and ImageSize keep their values, so a brush
// whose new texture has another size also needs SetImageSize.
void FSlateBrush::SetResourceObject(UObject* InResourceObject)
{
    ResourceObject = InResourceObject;
}

FSlateResourceHandle FSlateBrush::GetRenderingResource() const
{
    // The application is tested before Get is called, so a brush can be queried before the UI
    // exists. No application and no renderer end the same way, in a default handle with id 0. The
    // brush does not cache the handle, so a later call can succeed.
    FSlateRenderer* Renderer = FSlateApplication::IsInitialized() ? FSlateApplication::Get().GetRenderer() : nullptr;
    return Renderer ? Renderer->GetResourceHandle(*this) : FSlateResourceHandle();
}

bool FSlateBrush::operator==(const FSlateBrush& O) const
{
    // Resource objects are compared by pointer, not by content: two brushes over separate but
    // identical textures are different.
    return ImageSize == O.ImageSize && Margin == O.Margin && TintColor == O.TintColor && OutlineSettings == O.OutlineSettings &&
           ResourceObject.Get() == O.ResourceObject.Get() && ResourceName == O.ResourceName && DrawAs == O.DrawAs && Tiling == O.Tiling &&
           Mirroring == O.Mirroring && ImageType == O.ImageType;
}

// Colour brushes share the resource name "ColorBrush", and therefore one renderer handle; they
// differ only in tint. The image size is zero, so the brush suggests no size of its own.
FSlateColorBrush::FSlateColorBrush(const FLinearColor& InColor)
    : FSlateBrush(ESlateBrushDrawType::Image, FName(TEXT("ColorBrush")), FMargin(0.f), ESlateBrushTileType::NoTile,
                  ESlateBrushImageType::NoImage, FVector2D::ZeroVector, InColor)
{
}

// Converts to linear colour first and delegates, so both colour types end in the same brush setup.
FSlateColorBrush::FSlateColorBrush(const FColor& InColor) : FSlateColorBrush(FLinearColor(InColor)) {}

// Keeps the colour's rule as well as its value, so a brush made from FSlateColor::UseForeground()
// follows the foreground of the widget style.
FSlateColorBrush::FSlateColorBrush(const FSlateColor& InColor)
    : FSlateBrush(ESlateBrushDrawType::Image, FName(TEXT("ColorBrush")), FMargin(0.f), ESlateBrushTileType::NoTile,
                  ESlateBrushImageType::NoImage, FVector2D::ZeroVector, InColor)
{
}

FSlateRoundedBoxBrush::FSlateRoundedBoxBrush(const FSlateColor& InFillColor, float InRadius, const FSlateColor& InOutlineColor,
                                             float InOutlineWidth, const FVector2D& InImageSize)
    : FSlateBrush(ESlateBrushDrawType::RoundedBox, FName(TEXT("RoundedBox")), FMargin(0.f), ESlateBrushTileType::NoTile,
                  ESlateBrushImageType::NoImage, InImageSize, InFillColor)
{
    // This assignment replaces the whole outline struct, including RoundingType, which this
    // constructor leaves at HalfHeightRadius. The next line must therefore come after it; set
    // earlier, FixedRadius would be overwritten.
    OutlineSettings = FSlateBrushOutlineSettings(InRadius, InOutlineColor, InOutlineWidth);
    OutlineSettings.RoundingType = ESlateBrushRoundingType::FixedRadius;
}

// Means "no outline": a transparent colour with width 0, passed to the full constructor so that
// the rounding type is set there too.
FSlateRoundedBoxBrush::FSlateRoundedBoxBrush(const FSlateColor& InFillColor, float InRadius, const FVector2D& InImageSize)
    : FSlateRoundedBoxBrush(InFillColor, InRadius, FLinearColor::Transparent, 0.f, InImageSize)
{
}

// Takes one radius per corner: FVector4(8, 8, 0, 0) rounds the two top corners by 8 and leaves the
// bottom ones square.
FSlateRoundedBoxBrush::FSlateRoundedBoxBrush(const FSlateColor& InFillColor, const FVector4& InRadii, const FSlateColor& InOutlineColor,
                                             float InOutlineWidth, const FVector2D& InImageSize)
    : FSlateBrush(ESlateBrushDrawType::RoundedBox, FName(TEXT("RoundedBox")), FMargin(0.f), ESlateBrushTileType::NoTile,
                  ESlateBrushImageType::NoImage, InImageSize, InFillColor)
{
    OutlineSettings = FSlateBrushOutlineSettings(InRadii, InOutlineColor, InOutlineWidth);
    // As in the uniform-radius form, this has to follow the assignment, or the brush would keep
    // HalfHeightRadius beside the radii given.
    OutlineSettings.RoundingType = ESlateBrushRoundingType::FixedRadius;
}

FSlateRoundedBoxBrush::FSlateRoundedBoxBrush(const FSlateColor& InFillColor, const FVector4& InRadii, const FVector2D& InImageSize)
    : FSlateRoundedBoxBrush(InFillColor, InRadii, FLinearColor::Transparent, 0.f, InImageSize)
{
}

// The resource is identified by the object alone; the name stays NAME_None.
FSlateImageBrush::FSlateImageBrush(UObject* InResourceObject, const FVector2D& InImageSize, const FSlateColor& InTint)
    : FSlateBrush(ESlateBrushDrawType::Image, NAME_None, FMargin(0.f), ESlateBrushTileType::NoTile, ESlateBrushImageType::FullColor,
                  InImageSize, InTint, InResourceObject)
{
}

// The resource is identified by name alone, and HasUObject is false until SetResourceObject
// supplies an object.
FSlateImageBrush::FSlateImageBrush(FName InResourceName, const FVector2D& InImageSize, const FSlateColor& InTint)
    : FSlateBrush(ESlateBrushDrawType::Image, InResourceName, FMargin(0.f), ESlateBrushTileType::NoTile, ESlateBrushImageType::FullColor,
                  InImageSize, InTint)
{
}

// The size is stored although nothing is drawn, so GetImageSize still reports it and the brush can
// stand for empty space.
FSlateNoResource::FSlateNoResource(const FVector2D& InImageSize)
    : FSlateBrush(ESlateBrushDrawType::NoDrawType, NAME_None, FMargin(0.f), ESlateBrushTileType::NoTile, ESlateBrushImageType::NoImage,
                  InImageSize)
{
}

// ---- Fonts ----

const FFontOutlineSettings FFontOutlineSettings::NoOutline;

// Hinting and loading policy are copied from the face now, so later changes to the asset do not
// reach this value. The file path is not copied; GetFontFilename asks the asset for it each time.
FFontData::FFontData(const UObject* InFontFaceAsset, int32 InSubFaceIndex) : SubFaceIndex(InSubFaceIndex), FontFaceAsset(InFontFaceAsset)
{
    // The const_cast only serves Cast; the result is held as a pointer to const, and the asset is
    // not modified. If the cast fails, Default hinting and LazyLoad remain.
    if (const UFontFace* Face = Cast<UFontFace>(const_cast<UObject*>(InFontFaceAsset)))
    {
        Hinting = Face->Hinting;
        LoadingPolicy = Face->LoadingPolicy;
    }
}

// Leaves FontFaceAsset null, which makes GetFontFilename return the name given here.
FFontData::FFontData(FString InFontFilename, EFontHinting InHinting, EFontLoadingPolicy InLoadingPolicy, int32 InSubFaceIndex)
    : FontFilename(MoveTemp(InFontFilename)), Hinting(InHinting), LoadingPolicy(InLoadingPolicy), SubFaceIndex(InSubFaceIndex)
{
}

FString FFontData::GetFontFilename() const
{
    if (const UFontFace* Face = Cast<UFontFace>(const_cast<UObject*>(FontFaceAsset)))
    {
        return Face->ZE_GetFontFilePath();
    }
    // Reached without a UFontFace. For a value built from an asset of another class this name is
    // empty, since that constructor never sets it.
    return FontFilename;
}

// Shares ownership of the family, so it lives at least as long as this font or a copy of it.
FSlateFontInfo::FSlateFontInfo(TSharedPtr<const FCompositeFont> InCompositeFont, const float InSize, const FName& InTypefaceFontName,
                               const FFontOutlineSettings& InOutlineSettings)
    : OutlineSettings(InOutlineSettings), CompositeFont(MoveTemp(InCompositeFont)), TypefaceFontName(InTypefaceFontName), Size(InSize)
{
}

// Refers to the family through a font object held by plain pointer; this value takes no ownership
// of it.
FSlateFontInfo::FSlateFontInfo(const UObject* InFontObject, const float InSize, const FName& InTypefaceFontName,
                               const FFontOutlineSettings& InOutlineSettings)
    : FontObject(InFontObject), OutlineSettings(InOutlineSettings), TypefaceFontName(InTypefaceFontName), Size(InSize)
{
}

// The name ends up in TypefaceFontName, with neither a composite font nor a font object, so
// HasValidFont is false and GetCompositeFont returns null. The other three name forms behave
// alike.
FSlateFontInfo::FSlateFontInfo(const FName& InFontName, float InSize, EFontHinting InHinting) : TypefaceFontName(InFontName), Size(InSize)
{
}

FSlateFontInfo::FSlateFontInfo(const FString& InFontName, float InSize, EFontHinting InHinting)
    : TypefaceFontName(*InFontName), Size(InSize)
{
}

FSlateFontInfo::FSlateFontInfo(const ANSICHAR* InFontName, float InSize, EFontHinting InHinting)
    : TypefaceFontName(InFontName), Size(InSize)
{
}

FSlateFontInfo::FSlateFontInfo(const TCHAR* InFontName, float InSize, EFontHinting InHinting) : TypefaceFontName(InFontName), Size(InSize)
{
}

const FCompositeFont* FSlateFontInfo::GetCompositeFont() const
{
    // An explicit composite font wins over the font object when both are set. The returned pointer
    // is borrowed from the shared pointer, so keep this font or another owner alive while using
    // it.
    if (CompositeFont)
    {
        return CompositeFont.Get();
    }
    if (const UFont* Font = Cast<UFont>(const_cast<UObject*>(FontObject)))
    {
        return Font->GetCompositeFont();
    }
    // Also the result for a FontObject that is not a UFont. HasValidFont tests only for non-null,
    // so a true answer there does not replace a null check here.
    return nullptr;
}

bool FSlateFontInfo::IsIdenticalTo(const FSlateFontInfo& O) const
{
    // Families are compared by pointer: two composite fonts listing the same faces are not
    // identical. Fonts from GetDefaultFontStyle can compare equal because they share one family.
    return FontObject == O.FontObject && FontMaterial.Get() == O.FontMaterial.Get() && OutlineSettings.IsIdenticalTo(O.OutlineSettings) &&
           CompositeFont.Get() == O.CompositeFont.Get() && TypefaceFontName == O.TypefaceFontName && Size == O.Size &&
           LetterSpacing == O.LetterSpacing && SkewAmount == O.SkewAmount;
}

// ---- Widget styles ----

FTextBlockStyle::FTextBlockStyle()
    : Font(FCoreStyle::GetDefaultFontStyle(FName(TEXT("Regular")), 10.f)), ColorAndOpacity(FLinearColor::White),
      ShadowOffset(FVector2D::ZeroVector), ShadowColorAndOpacity(FLinearColor::Black), SelectedBackgroundColor(FLinearColor::White)
{
}

const FTextBlockStyle& FTextBlockStyle::GetDefault()
{
    // Its constructor fetches the default family through FCoreStyle, which builds it on demand, so
    // either may be asked for first.
    static const FTextBlockStyle Default;
    return Default;
}

// Text follows the foreground in the four states. The brushes are default FSlateBrush values,
// white 32 by 32 images rather than invisible ones, and both paddings are zero.
FButtonStyle::FButtonStyle()
    : NormalForeground(FSlateColor::UseForeground()), HoveredForeground(FSlateColor::UseForeground()),
      PressedForeground(FSlateColor::UseForeground()), DisabledForeground(FSlateColor::UseForeground())
{
}

const FButtonStyle& FButtonStyle::GetDefault()
{
    static const FButtonStyle Default;
    return Default;
}

// The three brushes start as default white image brushes and fill animation is off.
FProgressBarStyle::FProgressBarStyle() = default;

const FProgressBarStyle& FProgressBarStyle::GetDefault()
{
    static const FProgressBarStyle Default;
    return Default;
}

// ---- The core style ----

namespace
{
// The constructor fills the map and no method changes it afterwards, so brush pointers handed out
// stay valid as long as the style does.
class FZECoreStyle final : public ISlateStyle
{
public:
    FZECoreStyle()
    {
        // One name serves as both map key and resource name, which is what gives "GenericWhiteBox"
        // and "WhiteBrush" separate renderer resources.
        auto Add = [this](const TCHAR* Name, ESlateBrushDrawType::Type DrawAs, FVector2D Size)
        {
            Brushes.Add(FName(Name),
                        FSlateBrush(DrawAs, FName(Name), FMargin(0.f), ESlateBrushTileType::NoTile, ESlateBrushImageType::FullColor, Size));
        };
        Add(TEXT("GenericWhiteBox"), ESlateBrushDrawType::Image, FVector2D(16.0, 16.0));
        Add(TEXT("WhiteBrush"), ESlateBrushDrawType::Image, FVector2D(8.0, 8.0));
        Add(TEXT("Border"), ESlateBrushDrawType::Border, FVector2D(16.0, 16.0));
        // GetBrush falls back to this entry. Removing or renaming it would make unknown names
        // return null and break the promise of ISlateStyle.
        Add(TEXT("Default"), ESlateBrushDrawType::Image, FVector2D(32.0, 32.0));
        // Registered so that the two names are found as brushes that draw nothing; without the
        // entries GetBrush would answer with the visible "Default" image.
        Brushes.Add(FName(TEXT("NoBrush")), FSlateNoResource());
        Brushes.Add(FName(TEXT("NoBorder")), FSlateNoResource());
    }

    const FSlateBrush* GetBrush(const FName PropertyName, const ANSICHAR* Specifier) const override
    {
        // Passes null as the default so that a miss can be told from a hit.
        const FSlateBrush* Found = GetOptionalBrush(PropertyName, Specifier, nullptr);
        return Found ? Found : Brushes.Find(FName(TEXT("Default")));
    }
    const FSlateBrush* GetOptionalBrush(const FName PropertyName, const ANSICHAR* Specifier,
                                        const FSlateBrush* const DefaultBrush) const override
    {
        // The specifier is appended with no separator: "Button" with ".Hovered" looks up
        // "Button.Hovered". A miss does not retry the plain name, so "Border" with an unknown
        // specifier does not give the "Border" brush.
        const FSlateBrush* Found = Brushes.Find(Specifier ? FName(*(PropertyName.ToString() + FString(Specifier))) : PropertyName);
        return Found ? Found : DefaultBrush;
    }
    FSlateFontInfo GetFontStyle(const FName PropertyName, const ANSICHAR* Specifier) const override
    {
        // Neither argument is consulted; any name gets the Regular face at size 10.
        return FCoreStyle::GetDefaultFontStyle(FName(TEXT("Regular")), 10.f);
    }
    const FName& GetStyleSetName() const override { return Name; }

private:
    TMap<FName, FSlateBrush> Brushes;
    FName Name = FName(TEXT("CoreStyle"));
};
} // namespace

const ISlateStyle& FCoreStyle::Get()
{
    // Built on the first call and const from then on; callers may keep brush pointers taken from
    // it.
    static const FZECoreStyle Style;
    return Style;
}

TSharedRef<const FCompositeFont> FCoreStyle::GetDefaultFont()
{
    // An identity only: no font file stands behind the toolkit's fallback.
    static const TSharedRef<const FCompositeFont> Font = []
    {
        // Built through a mutable reference, since Fonts can only be filled before the family is
        // handed out as const.
        TSharedRef<FStandaloneCompositeFont> Made = MakeShared<FStandaloneCompositeFont>();
        // Name-only entries: ZE_FindFont finds them, but their HasFont is false.
        Made->DefaultTypeface.Fonts.Emplace(FName(TEXT("Regular")));
        Made->DefaultTypeface.Fonts.Emplace(FName(TEXT("Bold")));
        Made->DefaultTypeface.Fonts.Emplace(FName(TEXT("Italic")));
        Made->DefaultTypeface.Fonts.Emplace(FName(TEXT("Light")));
        return TSharedRef<const FCompositeFont>(Made);
    }();
    return Font;
}

FSlateFontInfo FCoreStyle::GetDefaultFontStyle(const FName InTypefaceFontName, const float InSize,
                                               const FFontOutlineSettings& InOutlineSettings)
{
    // The face name is not checked against the family's four names; an unknown one is stored as
    // given. Each call returns a new value that shares the same family.
    return FSlateFontInfo(TSharedPtr<const FCompositeFont>(GetDefaultFont()), InSize, InTypefaceFontName, InOutlineSettings);
}

/*
 * Converts reflected values to and from text, and compares, copies and walks them for object
 * references. Exporters append to a string; importers return the position just after what they
 * read, or null on failure, so struct and container imports can chain reads over one buffer.
 * Struct and container code adds PPF_Delimited before calling inner properties, which makes bare
 * values end at ',' or ')' and strings come out quoted. Numeric text is measured by ScanNumber,
 * then range-checked in ZE_SetFromText and its helpers before the value is stored. A reference
 * visitor may change what it visits, so sets and map keys are taken out and added again under
 * their new hash.
 */
#include "UObject/Property.h"

#include "Core/StringConv.h"
#include "UObject/Class.h"
#include "UObject/Object.h"
#include "UObject/SoftObjectPtr.h"
#include "UObject/UObjectGlobals.h"
#include "UObject/WeakObjectPtr.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <vector>

namespace
{
// ---- Small text helpers over TCHAR buffers ----

bool IsSpace(TCHAR C)
{
    return C == u' ' || C == u'\t' || C == u'\r' || C == u'\n';
}

const TCHAR* SkipSpaces(const TCHAR* P)
{
    while (*P && IsSpace(*P))
    {
        ++P;
    }
    return P;
}

FString FromView(std::u16string_view View)
{
    return FString(std::u16string(View));
}

// Both loops compare Begin with End first, so a range of nothing but spaces shrinks to an empty
// string and End[-1] stays inside the range.
FString TrimmedRange(const TCHAR* Begin, const TCHAR* End)
{
    while (Begin < End && IsSpace(*Begin))
    {
        ++Begin;
    }
    while (End > Begin && IsSpace(End[-1]))
    {
        --End;
    }
    return FromView(std::u16string_view(Begin, size_t(End - Begin)));
}

// Delimited means the value sits inside a struct or list text, where bare text has to stop at ','
// or ')'. At the top level the flag is normally absent and a bare value may run to the terminator.
bool IsDelimited(int32 PortFlags)
{
    return (PortFlags & PPF_Delimited) != 0;
}

// A quoted string, or the text up to the next ',' or ')' when delimited, or the rest when not.
const TCHAR* ReadValueToken(const TCHAR* Buffer, int32 PortFlags, FString& Out, bool* bOutQuoted = nullptr)
{
    const TCHAR* P = SkipSpaces(Buffer);
    if (*P == u'"')
    {
        if (bOutQuoted)
        {
            *bOutQuoted = true;
        }
        // Inside quotes ',' and ')' are plain characters, since the reader goes by the closing
        // quote. An unclosed quote gives null and leaves Out as it was.
        return ZE::ReadQuotedString(P, Out);
    }
    if (bOutQuoted)
    {
        *bOutQuoted = false;
    }
    const TCHAR* Start = P;
    if (IsDelimited(PortFlags))
    {
        while (*P && *P != u',' && *P != u')')
        {
            ++P;
        }
    }
    else
    {
        while (*P)
        {
            ++P;
        }
    }
    // The delimiter is not consumed, so the calling list or struct reader still sees it. Bare text
    // can be empty: for ",B)" Out becomes empty and the returned pointer stays on the ','. Callers
    // decide whether an empty token is valid.
    Out = TrimmedRange(Start, P);
    return P;
}

// Tells whether a bare token would fail to read back as written. ',' and ')' would end it early,
// outer spaces would be trimmed, and an empty value would leave nothing between two delimiters, so
// it is written as "".
bool NeedsQuotes(const FString& Value)
{
    if (Value.IsEmpty())
    {
        return true;
    }
    for (const TCHAR* C = *Value; *C; ++C)
    {
        if (*C == u',' || *C == u'(' || *C == u')' || *C == u'"' || *C == u'=' || *C == u'\'' || IsSpace(*C) || *C == u'\\')
        {
            return true;
        }
    }
    return false;
}

// Narrows text for strtod and from_chars, which take char. A character outside ASCII becomes '?',
// which no number contains, so it cannot pass for a digit.
std::string AsciiOf(const TCHAR* Begin, const TCHAR* End)
{
    std::string Out;
    for (const TCHAR* C = Begin; C < End; ++C)
    {
        Out += *C < 128 ? char(*C) : '?';
    }
    return Out;
}

// Used to check that a word ends where expected, so "info" or "nan_1" is not taken for "inf" or
// "nan".
bool IsWordChar(TCHAR C)
{
    return (C >= u'a' && C <= u'z') || (C >= u'A' && C <= u'Z') || (C >= u'0' && C <= u'9') || C == u'_';
}

// The whole word "inf" or "nan", as the export writes them; the end of it, or null.
const TCHAR* ScanNonFiniteWord(const TCHAR* P)
{
    for (const char16_t* Word : {u"inf", u"nan"})
    {
        // The && chain stops at the first mismatch, so a buffer that ends early is not read past
        // its terminator. P[3] is looked at only after three characters have matched.
        if (P[0] == Word[0] && P[1] == Word[1] && P[2] == Word[2] && !IsWordChar(P[3]))
        {
            return P + 3;
        }
    }
    return nullptr;
}

// The span of a number: sign, digits, fraction, exponent, or the words inf and nan. Any other
// word ("none", an enum name) is not a number.
const TCHAR* ScanNumber(const TCHAR* P)
{
    const TCHAR* Start = P;
    if (*P == u'+' || *P == u'-')
    {
        ++P;
    }
    // Tested after the sign, so "-inf" is one span including its minus.
    if (const TCHAR* WordEnd = ScanNonFiniteWord(P))
    {
        return WordEnd;
    }
    bool bDigits = false;
    while (*P >= u'0' && *P <= u'9')
    {
        ++P;
        bDigits = true;
    }
    if (*P == u'.')
    {
        ++P;
        while (*P >= u'0' && *P <= u'9')
        {
            ++P;
            bDigits = true;
        }
    }
    // The exponent is taken only if a digit follows it. For "1e5" the span covers three
    // characters, but for "1em" it ends after "1" and leaves "em" to the caller.
    if (bDigits && (*P == u'e' || *P == u'E'))
    {
        const TCHAR* Exp = P + 1;
        if (*Exp == u'+' || *Exp == u'-')
        {
            ++Exp;
        }
        if (*Exp >= u'0' && *Exp <= u'9')
        {
            P = Exp;
            while (*P >= u'0' && *P <= u'9')
            {
                ++P;
            }
        }
    }
    // Returning Start means "no number here", which callers test for. "5." and ".5" count as
    // numbers, while a lone "." or "-" does not.
    return bDigits ? P : Start;
}

// Prefers the plain "%f" form and falls back to the shortest exact form when six decimals lose the
// value. 0.5 gives "0.500000", which reads back equal. 1e-7 gives "0.000000", which does not, so
// it is written as "1e-07". Comparing as T lets a float pass at float precision.
template <class T> FString FormatFloat(T Value)
{
    char Buffer[128];
    // A huge double needs more digits than Buffer holds. snprintf then cuts the text, the cut text
    // reads back as a different value, and the fallback below is used. NaN also goes there, since
    // it equals nothing.
    std::snprintf(Buffer, sizeof(Buffer), "%f", double(Value));
    if (T(std::strtod(Buffer, nullptr)) == Value)
    {
        return FString(Buffer);
    }
    // One byte is held back for the terminator, which to_chars does not write.
    const std::to_chars_result Result = std::to_chars(Buffer, Buffer + sizeof(Buffer) - 1, Value);
    *Result.ptr = '\0';
    return FString(Buffer);
}

// Skips spaces, then returns the position after C, or null if something else is there. Null must
// not be passed in, so callers chain these calls with a null test between them.
const TCHAR* ExpectChar(const TCHAR* P, TCHAR C)
{
    P = SkipSpaces(P);
    return *P == C ? P + 1 : nullptr;
}

// Compares exactly, without skipping spaces. If P is shorter than Word, its terminator counts as a
// mismatch and ends the loop, so nothing beyond it is read.
const TCHAR* StartsWithWord(const TCHAR* P, const char16_t* Word)
{
    const TCHAR* Q = P;
    for (const char16_t* W = Word; *W; ++W, ++Q)
    {
        if (*Q != *W)
        {
            return nullptr;
        }
    }
    return Q;
}
} // namespace

namespace ZE
{
// Escapes what would end or break up a quoted token. ReadQuotedString undoes exactly these
// escapes, so a new one has to be added in both places.
FString QuoteString(const FString& Value)
{
    FString Out(TEXT("\""));
    for (const TCHAR* C = *Value; *C; ++C)
    {
        switch (*C)
        {
        case u'"':
            Out += TEXT("\\\"");
            break;
        case u'\\':
            Out += TEXT("\\\\");
            break;
        case u'\n':
            Out += TEXT("\\n");
            break;
        case u'\r':
            Out += TEXT("\\r");
            break;
        case u'\t':
            Out += TEXT("\\t");
            break;
        default:
            Out += *C;
        }
    }
    Out += TEXT("\"");
    return Out;
}

// Reads one quoted token and returns the position after its closing quote. Null means there was no
// opening quote or the text ended before the closing one.
const TCHAR* ReadQuotedString(const TCHAR* Buffer, FString& Out)
{
    const TCHAR* P = SkipSpaces(Buffer);
    if (*P != u'"')
    {
        return nullptr;
    }
    ++P;
    std::u16string Result;
    while (*P && *P != u'"')
    {
        // Testing P[1] keeps the step over the backslash from landing on the terminator. A
        // backslash that ends the text is taken as itself, and the missing closing quote then
        // fails the read.
        if (*P == u'\\' && P[1])
        {
            ++P;
            switch (*P)
            {
            case u'n':
                Result += u'\n';
                break;
            case u'r':
                Result += u'\r';
                break;
            case u't':
                Result += u'\t';
                break;
            default:
                Result += *P;
            }
            ++P;
            continue;
        }
        Result += *P++;
    }
    if (*P != u'"')
    {
        return nullptr;
    }
    // Out is written only after the closing quote was found, so a failed read leaves the caller's
    // string alone.
    Out = FString(Result);
    return P + 1;
}

// Two property kinds can carry an enum: FEnumProperty, and FByteProperty, whose Enum is null for a
// plain number. Null therefore means "treat it as not an enum".
UEnum* GetPropertyEnum(const FProperty* Property)
{
    if (const FEnumProperty* EnumProp = CastField<FEnumProperty>(Property))
    {
        return EnumProp->GetEnum();
    }
    if (const FByteProperty* ByteProp = CastField<FByteProperty>(Property))
    {
        return ByteProp->Enum;
    }
    return nullptr;
}

// An FEnumProperty stores its value through its underlying number property, so the read is passed
// on to that. Any property that is neither an enum nor a number gives 0.
int64 GetEnumPropertyValue(const FProperty* Property, const void* Value)
{
    if (const FEnumProperty* EnumProp = CastField<FEnumProperty>(Property))
    {
        return EnumProp->GetUnderlyingProperty()->GetSignedIntPropertyValue(Value);
    }
    if (const FNumericProperty* Numeric = CastField<FNumericProperty>(Property))
    {
        return Numeric->GetSignedIntPropertyValue(Value);
    }
    return 0;
}

// Counterpart of GetEnumPropertyValue. A property of another kind is left unchanged without
// notice.
void SetEnumPropertyValue(const FProperty* Property, void* Value, int64 EnumValue)
{
    if (const FEnumProperty* EnumProp = CastField<FEnumProperty>(Property))
    {
        EnumProp->GetUnderlyingProperty()->SetIntPropertyValue(Value, EnumValue);
    }
    else if (const FNumericProperty* Numeric = CastField<FNumericProperty>(Property))
    {
        Numeric->SetIntPropertyValue(Value, EnumValue);
    }
}

// Returns false with the value untouched when the property has no enum or the enum has no such
// entry.
bool SetEnumPropertyByName(const FProperty* Property, void* Value, const FString& EntryName)
{
    UEnum* Enum = GetPropertyEnum(Property);
    if (!Enum)
    {
        return false;
    }
    const int32 Index = Enum->GetIndexByNameString(EntryName);
    if (Index == INDEX_NONE)
    {
        return false;
    }
    SetEnumPropertyValue(Property, Value, Enum->GetValueByIndex(Index));
    return true;
}

// Looks at the property and then outwards through its owners, so the element property of an
// instanced array counts as instanced too. The cast relies on the owner chain being made of
// properties.
bool IsInstancedProperty(const FProperty* Property)
{
    for (const FField* Field = Property; Field; Field = Field->GetOwnerProperty())
    {
        const FProperty* P = static_cast<const FProperty*>(Field);
        if (P->HasAnyPropertyFlags(CPF_InstancedReference | CPF_PersistentInstance))
        {
            return true;
        }
    }
    // Without a flag, the referenced class can still ask for instancing. Class properties are left
    // out because their value is a class, not an instance of PropertyClass.
    const FObjectProperty* ObjectProp = CastField<FObjectProperty>(Property);
    return ObjectProp && !CastField<FClassProperty>(Property) && ObjectProp->PropertyClass &&
           ObjectProp->PropertyClass->HasAnyClassFlags(CLASS_DefaultToInstanced);
}

// Holds one free-standing value of the property's type, used as scratch space by import,
// comparison and reference visits. It allocates at least one byte, aligned to 16 or to the type's
// own alignment if that is larger.
FScopedPropertyValue::FScopedPropertyValue(const FProperty* InProperty) : Property(InProperty)
{
    const int32 Size = Property->GetSize() > 0 ? Property->GetSize() : 1;
    Storage = ::operator new(size_t(Size), std::align_val_t(size_t(Property->GetMinAlignment() > 16 ? Property->GetMinAlignment() : 16)));
    Property->InitializeValue(Storage);
}

FScopedPropertyValue::~FScopedPropertyValue()
{
    // The value is destroyed before its memory goes. The alignment passed to delete has to match
    // the one used in the constructor, so both expressions must change together.
    Property->DestroyValue(Storage);
    ::operator delete(Storage, std::align_val_t(size_t(Property->GetMinAlignment() > 16 ? Property->GetMinAlignment() : 16)));
}
} // namespace ZE

namespace ZE::Private
{
void InitProperty(FProperty* Property, const FPropertyParams& Params, const FValueOps* Ops)
{
    Property->ZE_SetName(Params.Name, Params.Spelling);
    Property->ZE_SetCppName(Params.CppName);
    Property->ZE_SetOffset(Params.Offset);
    Property->PropertyFlags = Params.Flags;
    Property->ZE_SetOwner(Params.Owner, Params.OwnerField);
    Property->ZE_SetValueOps(Ops);
}

// Builds the parameters for an element, key, value or other inner property. It keeps the outer
// member's names and owner.
FPropertyParams InnerParams(const FPropertyParams& Outer, FField* OwnerField)
{
    FPropertyParams Inner;
    Inner.Name = Outer.Name;
    Inner.Spelling = Outer.Spelling;
    Inner.CppName = Outer.CppName;
    // Containers hand inner properties a pointer to the element itself, so no further offset may
    // be added.
    Inner.Offset = 0;
    // Only the flags about instancing and exporting pass down to the inner property; the outer
    // member's other flags are dropped.
    Inner.Flags = Outer.Flags & (CPF_InstancedReference | CPF_PersistentInstance | CPF_ExportObject);
    Inner.Owner = Outer.Owner;
    Inner.OwnerField = OwnerField;
    Inner.bForFunctionParameter = Outer.bForFunctionParameter;
    return Inner;
}

void UnsupportedPropertyType(const FPropertyParams& Params, const char* Why)
{
    // Static, so the text behind c_str() is still there if the failure handler keeps the pointer
    // after this function returns.
    static std::string Message;
    Message = std::string("cannot reflect member '") + ToUtf8(Params.CppName.ToString()) + "' of " +
              (Params.Owner ? ToUtf8(Params.Owner->GetName()) : std::string("?")) + ": " + Why;
    CheckFailed("reflected member type", __FILE__, __LINE__, Message.c_str());
}

// Finds the member by its C++ name among Owner's own properties and stores the metadata on the
// first match. The property must already be registered, or the check below fires.
void SetPropertyMeta(UStruct* Owner, const char* CppName, const char* Key, const char* Utf8Value)
{
    const FName Wanted(CppName);
    for (FProperty* Property : Owner->ZE_GetOwnProperties())
    {
        if (Property->ZE_GetCppName() == Wanted)
        {
            Property->SetMetaData(FName(Key), FString(Utf8Value));
            return;
        }
    }
    checkf(false, "ZE_PROPERTY_META before the member's ZE_PROPERTY");
}
} // namespace ZE::Private

// ---- FField / FProperty ----

const FString* FField::FindMetaData(FName Key) const
{
    return MetaDataMap.Find(Key);
}

// A missing key gives a reference to one static empty string, so the result can be held as a
// reference. Use FindMetaData to tell a missing key from an empty value.
const FString& FField::GetMetaData(FName Key) const
{
    static const FString Empty;
    const FString* Found = FindMetaData(Key);
    return Found ? *Found : Empty;
}

void FField::SetMetaData(FName Key, const FString& Value)
{
    MetaDataMap.Add(Key, Value);
}

// The "DisplayName" metadata wins, even when it is empty; the property's name is used only if the
// key is absent.
FText FProperty::GetDisplayNameText() const
{
    const FString* DisplayName = FindMetaData(FName(TEXT("DisplayName")));
    return FText::FromString(DisplayName ? *DisplayName : GetName());
}

// Prepares raw memory to hold a value. Types without a construct operation start as zero bytes.
// Pair it with DestroyValue, which does nothing for types without a destruct operation.
void FProperty::InitializeValue(void* Dest) const
{
    if (Ops && Ops->Construct)
    {
        Ops->Construct(Dest);
    }
    else
    {
        std::memset(Dest, 0, size_t(ElementSize));
    }
}

void FProperty::DestroyValue(void* Dest) const
{
    if (Ops && Ops->Destruct)
    {
        Ops->Destruct(Dest);
    }
}

// Dest must already hold an initialized value, as the scoped values used in this code do. A type
// without a copy operation stops at the check instead of being copied bytewise.
void FProperty::CopyCompleteValue(void* Dest, const void* Src) const
{
    checkf(Ops && Ops->Copy, "this property's type cannot be copied");
    Ops->Copy(Dest, Src);
}

// A null B means "compare with the default": a fresh value is built and the call repeats with it,
// going back through the virtual method so a subclass's rules still apply.
bool FProperty::Identical(const void* A, const void* B, uint32 PortFlags) const
{
    if (!B)
    {
        ZE::FScopedPropertyValue Default(this);
        return Identical(A, Default.Get(), PortFlags);
    }
    // A type without an equality operation counts as different, even when compared with itself.
    return Ops && Ops->Equals ? Ops->Equals(A, B) : false;
}

// ---- Numbers ----

bool FNumericProperty::SetNumericPropertyValueFromString(void* Data, const TCHAR* Value) const
{
    const TCHAR* Start = SkipSpaces(Value);
    const TCHAR* End = ScanNumber(Start);
    // Succeeds when the text starts with a number that fits. Characters after the number are not
    // examined, so a caller that cares about them has to scan for the end itself, as
    // ImportText_Internal does.
    return End != Start && ZE_SetFromText(Data, Start, End).IsEmpty();
}

FString FNumericProperty::ZE_DescribeNumberType() const
{
    const int32 Bits = GetElementSize() * 8;
    if (IsFloatingPoint())
    {
        return FString::Printf(TEXT("a %d-bit float"), Bits);
    }
    return FString::Printf(TEXT("a %d-bit %s integer"), Bits, IsSigned() ? TEXT("signed") : TEXT("unsigned"));
}

// Stores sign and magnitude after a range check. An empty result means success; otherwise it is
// the reason, and Data is unchanged. Taking the magnitude as uint64 covers both the largest
// unsigned and the lowest signed 64-bit value.
FString FNumericProperty::ZE_SetFromInteger(void* Data, bool bNegative, uint64 Magnitude) const
{
    if (IsFloatingPoint())
    {
        const double Value = double(Magnitude);
        return ZE_SetFromFloat(Data, bNegative ? -Value : Value);
    }
    const int32 Bits = GetElementSize() * 8;
    // For 8 signed bits the limits are 127 and 128, so -128 is accepted and 128 is not. Unsigned
    // types allow a negative magnitude of 0, so "-0" passes and "-1" fails. The 64-bit unsigned
    // case is separate because shifting by 64 is undefined.
    const uint64 MaxPositive = IsSigned() ? (uint64(1) << (Bits - 1)) - 1 : (Bits == 64 ? ~uint64(0) : (uint64(1) << Bits) - 1);
    const uint64 MaxNegative = IsSigned() ? (uint64(1) << (Bits - 1)) : 0;
    if (Magnitude > (bNegative ? MaxNegative : MaxPositive))
    {
        return TEXT("out of range for ") + ZE_DescribeNumberType();
    }
    if (bNegative)
    {
        // Negating in unsigned arithmetic avoids overflow for the lowest value: magnitude 2^63
        // becomes the bit pattern of the smallest int64.
        SetIntPropertyValue(Data, int64(uint64(0) - Magnitude));
    }
    else
    {
        SetIntPropertyValue(Data, Magnitude);
    }
    return FString();
}

// Stores a finite double in a number of either kind and returns an empty string, or the reason for
// refusing. Infinity and NaN are refused even for floats; ZE_SetFromText handles their words
// before it gets here.
FString FNumericProperty::ZE_SetFromFloat(void* Data, double Value) const
{
    if (!std::isfinite(Value))
    {
        return TEXT("not a finite number");
    }
    if (!IsFloatingPoint())
    {
        // A whole number written as "3.0" or "3e2" means what it says; any other is never truncated.
        if (Value != std::floor(Value))
        {
            return TEXT("expected a whole number, for ") + ZE_DescribeNumberType();
        }
        // Casting a double of 2^64 or more to uint64 is undefined, so this has to come before the
        // cast. The finer limits of the actual type are checked in ZE_SetFromInteger.
        if (std::fabs(Value) >= std::ldexp(1.0, 64))
        {
            return TEXT("out of range for ") + ZE_DescribeNumberType();
        }
        return ZE_SetFromInteger(Data, Value < 0.0, uint64(std::fabs(Value)));
    }
    if (GetElementSize() == 4)
    {
        // Up to half a step above the largest float still rounds to it, as the shortest printed form of it does.
        const double Limit = double(std::numeric_limits<float>::max()) + std::ldexp(1.0, 103);
        // Floats near the maximum are 2^104 apart, so half a step is 2^103. A value exactly at
        // Limit would round to infinity, hence >= and not >.
        if (std::fabs(Value) >= Limit)
        {
            return TEXT("out of range for ") + ZE_DescribeNumberType();
        }
        const double Largest = double(std::numeric_limits<float>::max());
        // Values between the largest float and Limit are pulled down to the largest float, so the
        // setter receives something a float can hold.
        Value = std::clamp(Value, -Largest, Largest);
    }
    SetFloatingPointPropertyValue(Data, Value);
    return FString();
}

// Converts exactly the span that ScanNumber found. Whole-number text for an integer type takes the
// from_chars path, which keeps 64-bit values exact; going through a double would lose digits above
// 2^53.
FString FNumericProperty::ZE_SetFromText(void* Data, const TCHAR* Begin, const TCHAR* End) const
{
    const std::string Ascii = AsciiOf(Begin, End);
    if (Ascii.empty())
    {
        return TEXT("not a number");
    }
    const bool bNegative = Ascii[0] == '-';
    // from_chars accepts no '+', and no '-' for an unsigned result, so the sign is skipped here
    // and passed on as bNegative.
    const size_t Digits = Ascii[0] == '-' || Ascii[0] == '+' ? 1 : 0;
    // Among the spans ScanNumber returns, only "inf" and "nan" contain an 'n' or 'i', so this
    // picks out the non-finite words.
    if (Ascii.find_first_of("ni") != std::string::npos)
    {
        if (!IsFloatingPoint())
        {
            return TEXT("not a finite number, for ") + ZE_DescribeNumberType();
        }
        // The words the writer uses for values that are not finite.
        SetFloatingPointPropertyValue(Data, std::strtod(Ascii.c_str(), nullptr));
        return FString();
    }
    // An integer property also comes here for text such as "3e2", which becomes 300, while "2.5"
    // is refused further on.
    if (Ascii.find_first_of(".eE") != std::string::npos || IsFloatingPoint())
    {
        return ZE_SetFromFloat(Data, std::strtod(Ascii.c_str(), nullptr));
    }
    uint64 Magnitude = 0;
    const char* First = Ascii.data() + Digits;
    const char* Last = Ascii.data() + Ascii.size();
    const std::from_chars_result Result = std::from_chars(First, Last, Magnitude);
    if (Result.ec == std::errc::result_out_of_range)
    {
        return TEXT("out of range for ") + ZE_DescribeNumberType();
    }
    // Requiring that the whole span was used turns away text with anything left after its digits.
    if (Result.ec != std::errc() || Result.ptr != Last)
    {
        return TEXT("not a number");
    }
    return ZE_SetFromInteger(Data, bNegative, Magnitude);
}

// For callers that cannot handle infinity or NaN: infinities become the largest value of the
// stored width, with their sign kept.
double FNumericProperty::ZE_GetFiniteFloatingPointValue(const void* Data) const
{
    const double Value = GetFloatingPointPropertyValue(Data);
    // NaN needs its own case, because clamp compares with it, finds neither bound exceeded and
    // would return NaN.
    if (std::isnan(Value))
    {
        return 0.0;
    }
    const double Largest = GetElementSize() == 4 ? double(std::numeric_limits<float>::max()) : std::numeric_limits<double>::max();
    return std::clamp(Value, -Largest, Largest);
}

FString FNumericProperty::GetNumericPropertyValueToString(const void* Data) const
{
    if (IsFloatingPoint())
    {
        if (GetElementSize() == 4)
        {
            // Narrowing to float picks the float version of FormatFloat. As a double, the float
            // nearest 0.1 would print as 0.10000000149011612 instead of 0.100000.
            return FormatFloat(float(GetFloatingPointPropertyValue(Data)));
        }
        return FormatFloat(GetFloatingPointPropertyValue(Data));
    }
    const std::string Text =
        IsSigned() ? std::to_string(GetSignedIntPropertyValue(Data)) : std::to_string(GetUnsignedIntPropertyValue(Data));
    return FString(Text.c_str());
}

void FNumericProperty::ExportTextItem(FString& ValueStr, const void* PropertyValue, const void* DefaultValue, UObject* Parent,
                                      int32 PortFlags, UObject* ExportRootScope) const
{
    ValueStr += GetNumericPropertyValueToString(PropertyValue);
}

const TCHAR* FNumericProperty::ImportText_Internal(const TCHAR* Buffer, void* Data, int32 PortFlags, UObject* OwnerObject,
                                                   FOutputDevice* ErrorText) const
{
    const TCHAR* Start = SkipSpaces(Buffer);
    const TCHAR* End = ScanNumber(Start);
    // A number that does not fit the type is a failure too, not a clamp. The setter scans again
    // from the same Start, so it reads the span that End marks.
    if (End == Start || !SetNumericPropertyValueFromString(Data, Start))
    {
        return nullptr;
    }
    // Accepts a C++-style suffix, so "1.5f" is used up whole and a list reader finds the ',' or
    // ')' behind it.
    if (*End == u'f' && IsFloatingPoint())
    {
        ++End;
    }
    return End;
}

// Writes the entry name if the enum has one for this value. Otherwise it writes the number, which
// import also accepts, so a value without an entry survives a round trip.
void FByteProperty::ExportTextItem(FString& ValueStr, const void* PropertyValue, const void* DefaultValue, UObject* Parent, int32 PortFlags,
                                   UObject* ExportRootScope) const
{
    const uint8 Value = *static_cast<const uint8*>(PropertyValue);
    if (Enum && Enum->GetIndexByValue(Value) != INDEX_NONE)
    {
        ValueStr += Enum->GetNameStringByValue(Value);
        return;
    }
    FNumericProperty::ExportTextItem(ValueStr, PropertyValue, DefaultValue, Parent, PortFlags, ExportRootScope);
}

const TCHAR* FByteProperty::ImportText_Internal(const TCHAR* Buffer, void* Data, int32 PortFlags, UObject* OwnerObject,
                                                FOutputDevice* ErrorText) const
{
    if (!Enum)
    {
        return FNumericProperty::ImportText_Internal(Buffer, Data, PortFlags, OwnerObject, ErrorText);
    }
    const TCHAR* Start = SkipSpaces(Buffer);
    // Numbers are tried before names, so a byte enum can be set from either.
    if (ScanNumber(Start) != Start)
    {
        return FNumericProperty::ImportText_Internal(Buffer, Data, PortFlags, OwnerObject, ErrorText);
    }
    FString Token;
    // Delimited is forced, so the entry name ends at ',' or ')' even at the top level.
    const TCHAR* End = ReadValueToken(Start, PortFlags | PPF_Delimited, Token);
    const int32 Index = Enum->GetIndexByNameString(Token);
    if (Index == INDEX_NONE)
    {
        return nullptr;
    }
    *static_cast<uint8*>(Data) = uint8(Enum->GetValueByIndex(Index));
    return End;
}

// ---- Bool ----

void FBoolProperty::ExportTextItem(FString& ValueStr, const void* PropertyValue, const void* DefaultValue, UObject* Parent, int32 PortFlags,
                                   UObject* ExportRootScope) const
{
    ValueStr += GetPropertyValue(PropertyValue) ? TEXT("True") : TEXT("False");
}

// Takes the full run of letters and digits before comparing, so "True1" fails instead of being
// read as "True" with a rest. On failure Data keeps its value.
const TCHAR* FBoolProperty::ImportText_Internal(const TCHAR* Buffer, void* Data, int32 PortFlags, UObject* OwnerObject,
                                                FOutputDevice* ErrorText) const
{
    const TCHAR* P = SkipSpaces(Buffer);
    const TCHAR* End = P;
    while ((*End >= u'a' && *End <= u'z') || (*End >= u'A' && *End <= u'Z') || (*End >= u'0' && *End <= u'9'))
    {
        ++End;
    }
    const FString Word = FromView(std::u16string_view(P, size_t(End - P)));
    if (Word == TEXT("True") || Word == TEXT("Yes") || Word == TEXT("1"))
    {
        SetPropertyValue(Data, true);
    }
    else if (Word == TEXT("False") || Word == TEXT("No") || Word == TEXT("0"))
    {
        SetPropertyValue(Data, false);
    }
    else
    {
        return nullptr;
    }
    return End;
}

// ---- Enums ----

FEnumProperty::~FEnumProperty()
{
    // The underlying property belongs to this one, having been handed over through ZE_SetEnum.
    delete UnderlyingProp;
}

// Takes ownership of InUnderlying, which the destructor deletes. It must be set before any value
// is read or written, since those methods use it without a null test.
void FEnumProperty::ZE_SetEnum(UEnum* InEnum, FNumericProperty* InUnderlying)
{
    Enum = InEnum;
    UnderlyingProp = InUnderlying;
}

// Uses the entry name when the value has one and otherwise lets the underlying number property
// write it, as FByteProperty does.
void FEnumProperty::ExportTextItem(FString& ValueStr, const void* PropertyValue, const void* DefaultValue, UObject* Parent, int32 PortFlags,
                                   UObject* ExportRootScope) const
{
    const int64 Value = UnderlyingProp->GetSignedIntPropertyValue(PropertyValue);
    if (Enum && Enum->GetIndexByValue(Value) != INDEX_NONE)
    {
        ValueStr += Enum->GetNameStringByValue(Value);
        return;
    }
    UnderlyingProp->ExportTextItem(ValueStr, PropertyValue, DefaultValue, Parent, PortFlags, ExportRootScope);
}

const TCHAR* FEnumProperty::ImportText_Internal(const TCHAR* Buffer, void* Data, int32 PortFlags, UObject* OwnerObject,
                                                FOutputDevice* ErrorText) const
{
    const TCHAR* Start = SkipSpaces(Buffer);
    // A number goes to the underlying property, and so does everything else when no enum is set.
    // Only a word with an enum present is looked up by name.
    if (ScanNumber(Start) != Start || !Enum)
    {
        return UnderlyingProp->ImportText(Start, Data, PortFlags, OwnerObject, ErrorText);
    }
    FString Token;
    const TCHAR* End = ReadValueToken(Start, PortFlags | PPF_Delimited, Token);
    const int32 Index = Enum->GetIndexByNameString(Token);
    if (Index == INDEX_NONE)
    {
        return nullptr;
    }
    UnderlyingProp->SetIntPropertyValue(Data, Enum->GetValueByIndex(Index));
    return End;
}

// ---- Names, strings, texts ----

void FNameProperty::ExportTextItem(FString& ValueStr, const void* PropertyValue, const void* DefaultValue, UObject* Parent, int32 PortFlags,
                                   UObject* ExportRootScope) const
{
    const FString Text = GetPropertyValue(PropertyValue).ToString();
    // Names are quoted only when the bare form could not be read back, so most stay plain even
    // inside a struct.
    ValueStr += IsDelimited(PortFlags) && NeedsQuotes(Text) ? ZE::QuoteString(Text) : Text;
}

const TCHAR* FNameProperty::ImportText_Internal(const TCHAR* Buffer, void* Data, int32 PortFlags, UObject* OwnerObject,
                                                FOutputDevice* ErrorText) const
{
    FString Token;
    const TCHAR* End = ReadValueToken(Buffer, PortFlags, Token);
    if (!End)
    {
        return nullptr;
    }
    // The token arrives trimmed and unquoted. At the top level a bare name is the whole rest of
    // the text, commas included.
    SetPropertyValue(Data, FName(*Token));
    return End;
}

void FStrProperty::ExportTextItem(FString& ValueStr, const void* PropertyValue, const void* DefaultValue, UObject* Parent, int32 PortFlags,
                                  UObject* ExportRootScope) const
{
    const FString& Text = *GetPropertyValuePtr(PropertyValue);
    // Inside a struct or list a string is quoted even if it looks harmless, so empty strings and
    // outer spaces are kept.
    ValueStr += IsDelimited(PortFlags) ? ZE::QuoteString(Text) : Text;
}

const TCHAR* FStrProperty::ImportText_Internal(const TCHAR* Buffer, void* Data, int32 PortFlags, UObject* OwnerObject,
                                               FOutputDevice* ErrorText) const
{
    // Text that begins with a quote is read as a quoted token even at the top level, so both
    // written forms are accepted.
    if (!IsDelimited(PortFlags) && *SkipSpaces(Buffer) != u'"')
    {
        // Outside ( ) the whole text is the string, spaces included.
        const TCHAR* End = Buffer;
        while (*End)
        {
            ++End;
        }
        SetPropertyValue(Data, FromView(std::u16string_view(Buffer, size_t(End - Buffer))));
        return End;
    }
    FString Token;
    const TCHAR* End = ReadValueToken(Buffer, PortFlags, Token);
    if (!End)
    {
        return nullptr;
    }
    SetPropertyValue(Data, Token);
    return End;
}

// Texts are equal only if their shown string, namespace and key agree. Two texts that look the
// same but have different keys are different, since they can be translated differently. A null B
// stands for the empty text.
bool FTextProperty::Identical(const void* A, const void* B, uint32 PortFlags) const
{
    const FText& TA = *GetPropertyValuePtr(A);
    if (!B)
    {
        return TA.IsEmpty();
    }
    const FText& TB = *GetPropertyValuePtr(B);
    if (!TA.ToString().Equals(TB.ToString()))
    {
        return false;
    }
    const TOptional<FString> NsA = FTextInspector::GetNamespace(TA);
    const TOptional<FString> NsB = FTextInspector::GetNamespace(TB);
    const TOptional<FString> KeyA = FTextInspector::GetKey(TA);
    const TOptional<FString> KeyB = FTextInspector::GetKey(TB);
    // Two unset values match, a set and an unset one do not, so a missing namespace differs from
    // an empty one.
    auto Same = [](const TOptional<FString>& X, const TOptional<FString>& Y)
    { return X.IsSet() == Y.IsSet() && (!X.IsSet() || X.GetValue().Equals(Y.GetValue())); };
    return Same(NsA, NsB) && Same(KeyA, KeyB);
}

// Keeps the text's identity and not just its wording: keyed text is written as NSLOCTEXT and
// culture-invariant text as INVTEXT. Only plain text follows the delimited rule, because the macro
// forms quote their own arguments.
void FTextProperty::ExportTextItem(FString& ValueStr, const void* PropertyValue, const void* DefaultValue, UObject* Parent, int32 PortFlags,
                                   UObject* ExportRootScope) const
{
    const FText& Text = *GetPropertyValuePtr(PropertyValue);
    const TOptional<FString> Namespace = FTextInspector::GetNamespace(Text);
    const TOptional<FString> Key = FTextInspector::GetKey(Text);
    if (Key.IsSet())
    {
        ValueStr += TEXT("NSLOCTEXT(");
        ValueStr += ZE::QuoteString(Namespace.IsSet() ? Namespace.GetValue() : FString());
        ValueStr += TEXT(", ");
        ValueStr += ZE::QuoteString(Key.GetValue());
        ValueStr += TEXT(", ");
        ValueStr += ZE::QuoteString(Text.ToString());
        ValueStr += TEXT(")");
    }
    else if (Text.IsCultureInvariant())
    {
        ValueStr += TEXT("INVTEXT(");
        ValueStr += ZE::QuoteString(Text.ToString());
        ValueStr += TEXT(")");
    }
    else
    {
        ValueStr += IsDelimited(PortFlags) ? ZE::QuoteString(Text.ToString()) : Text.ToString();
    }
}

// Reads back the forms that ExportTextItem writes, and LOCTEXT as well, which gets an empty
// namespace. Once a macro word matches, a malformed argument list fails the import and is not
// taken as plain text.
const TCHAR* FTextProperty::ImportText_Internal(const TCHAR* Buffer, void* Data, int32 PortFlags, UObject* OwnerObject,
                                                FOutputDevice* ErrorText) const
{
    const TCHAR* P = SkipSpaces(Buffer);
    // Reads Count quoted strings separated by commas, then the closing ')'. Q turns null at the
    // first mismatch and stays null, which ends the loop. Data is set by the caller only after the
    // whole list was read.
    auto ReadArgs = [](const TCHAR* Q, int32 Count, FString* Out) -> const TCHAR*
    {
        for (int32 I = 0; I < Count && Q; ++I)
        {
            if (I > 0)
            {
                Q = ExpectChar(Q, u',');
            }
            Q = Q ? ZE::ReadQuotedString(Q, Out[I]) : nullptr;
        }
        return Q ? ExpectChar(Q, u')') : nullptr;
    };
    FString Args[3];
    if (const TCHAR* Q = StartsWithWord(P, u"NSLOCTEXT("))
    {
        const TCHAR* End = ReadArgs(Q, 3, Args);
        if (End)
        {
            SetPropertyValue(Data, ZE::MakeLocalizedText(Args[0], Args[1], Args[2]));
        }
        return End;
    }
    if (const TCHAR* Q = StartsWithWord(P, u"LOCTEXT("))
    {
        const TCHAR* End = ReadArgs(Q, 2, Args);
        if (End)
        {
            SetPropertyValue(Data, ZE::MakeLocalizedText(FString(), Args[0], Args[1]));
        }
        return End;
    }
    if (const TCHAR* Q = StartsWithWord(P, u"INVTEXT("))
    {
        const TCHAR* End = ReadArgs(Q, 1, Args);
        if (End)
        {
            SetPropertyValue(Data, FText::AsCultureInvariant(Args[0]));
        }
        return End;
    }
    if (!IsDelimited(PortFlags) && *P != u'"')
    {
        const TCHAR* End = Buffer;
        while (*End)
        {
            ++End;
        }
        // The text is taken from Buffer and not from P, so leading spaces stay part of it, as for
        // strings.
        SetPropertyValue(Data, FText::FromString(FromView(std::u16string_view(Buffer, size_t(End - Buffer)))));
        return End;
    }
    FString Token;
    const TCHAR* End = ReadValueToken(P, PortFlags, Token);
    if (End)
    {
        SetPropertyValue(Data, FText::FromString(Token));
    }
    return End;
}

// ---- Object references ----

namespace
{
// Reduces a reference written as Class'Path' to its path. For "Class'/A/B'" the quote is at 5 and
// the length is 11, so 4 characters from position 6 remain: "/A/B". Text in another form is
// returned unchanged.
FString StripClassQuote(const FString& Token)
{
    std::u16string_view View(*Token, size_t(Token.Len()));
    const size_t Quote = View.find(u'\'');
    // The length test makes sure that the closing quote is not the opening one, which would make
    // the length below wrap around.
    if (Quote != std::u16string_view::npos && View.size() > Quote + 1 && View.back() == u'\'')
    {
        return FromView(View.substr(Quote + 1, View.size() - Quote - 2));
    }
    return Token;
}

// Writes "None" for null, the same word that the importers turn back into null.
void ExportObjectPath(FString& ValueStr, const UObject* Object, int32 PortFlags)
{
    if (!Object)
    {
        ValueStr += TEXT("None");
        return;
    }
    const FString Path = Object->GetPathName();
    ValueStr += IsDelimited(PortFlags) && NeedsQuotes(Path) ? ZE::QuoteString(Path) : Path;
}
} // namespace

// Null is accepted, and so is any object when no class is set. Import and the setters share this
// test, and class properties override it to check MetaClass instead.
bool FObjectPropertyBase::ZE_AcceptsObject(const UObject* Value) const
{
    return !Value || !PropertyClass || Value->IsA(PropertyClass);
}

void FObjectPropertyBase::ExportTextItem(FString& ValueStr, const void* PropertyValue, const void* DefaultValue, UObject* Parent,
                                         int32 PortFlags, UObject* ExportRootScope) const
{
    ExportObjectPath(ValueStr, GetObjectPropertyValue(PropertyValue), PortFlags);
}

// Resolves a path to an object in steps: look it up, for class properties try it as a class name,
// then load it. If nothing suitable is found the import fails and the old reference stays.
const TCHAR* FObjectPropertyBase::ImportText_Internal(const TCHAR* Buffer, void* Data, int32 PortFlags, UObject* OwnerObject,
                                                      FOutputDevice* ErrorText) const
{
    FString Token;
    const TCHAR* End = ReadValueToken(Buffer, PortFlags | PPF_Delimited, Token);
    if (!End)
    {
        return nullptr;
    }
    Token = StripClassQuote(Token);
    // An empty value and "None" both clear the reference and count as success.
    if (Token.IsEmpty() || Token == TEXT("None"))
    {
        SetObjectPropertyValue(Data, nullptr);
        return End;
    }
    const FClassProperty* ClassProp = CastField<FClassProperty>(this);
    UObject* Found = StaticFindObject(PropertyClass, nullptr, *Token);
    if (!Found && ClassProp)
    {
        Found = ZE::FindClassByName(Token);
    }
    // Loading is the last resort and is limited to FObjectProperty kinds with a rooted path, so a
    // short name or another reference kind does not start a load. Token is not empty here, so its
    // first character exists.
    if (!Found && IsA(FObjectProperty::StaticClass()) && (*Token)[0] == u'/')
    {
        Found = ClassProp ? StaticLoadClass(ClassProp->MetaClass, nullptr, *Token, nullptr, LOAD_NoWarn)
                          : StaticLoadObject(PropertyClass, nullptr, *Token, nullptr, LOAD_NoWarn);
    }
    // A lookup by class name is not bound to MetaClass, so the result is checked once more before
    // it is stored.
    if (!Found || !ZE_AcceptsObject(Found))
    {
        return nullptr;
    }
    SetObjectPropertyValue(Data, Found);
    return End;
}

// An object of an unsuitable class is stored as null, without an error. Callers that need to know
// must ask ZE_AcceptsObject first.
void FObjectProperty::SetObjectPropertyValue(void* PropertyValueAddress, UObject* Value) const
{
    *static_cast<UObject**>(PropertyValueAddress) = ZE_AcceptsObject(Value) ? Value : nullptr;
}

// Compares identity, not content: two separate objects with equal members are different. A null B
// stands for a null reference.
bool FObjectProperty::Identical(const void* A, const void* B, uint32 PortFlags) const
{
    const UObject* ObjA = GetObjectPropertyValue(A);
    const UObject* ObjB = B ? GetObjectPropertyValue(B) : nullptr;
    return ObjA == ObjB;
}

void FObjectProperty::ZE_VisitReferences(void* Value, ZE::FReferenceVisitor& Visitor) const
{
    // Hands over the stored pointer itself, so the visitor can replace the reference in place.
    Visitor.VisitObject(*static_cast<UObject**>(Value), this);
}

// The value here is itself a class, so it is tested for descent from MetaClass, where an ordinary
// object reference is tested with IsA.
bool FClassProperty::ZE_AcceptsObject(const UObject* Value) const
{
    if (!Value)
    {
        return true;
    }
    const UClass* Class = ZE::Private::ObjectAsClass(const_cast<UObject*>(Value));
    return Class && (!MetaClass || Class->IsChildOf(MetaClass));
}

UObject* FWeakObjectProperty::GetObjectPropertyValue(const void* PropertyValueAddress) const
{
    return static_cast<const FWeakObjectPtr*>(PropertyValueAddress)->Get();
}

void FWeakObjectProperty::SetObjectPropertyValue(void* PropertyValueAddress, UObject* Value) const
{
    *static_cast<FWeakObjectPtr*>(PropertyValueAddress) = ZE_AcceptsObject(Value) ? Value : nullptr;
}

void FWeakObjectProperty::ZE_VisitReferences(void* Value, ZE::FReferenceVisitor& Visitor) const
{
    // Goes to a separate visitor call, so that a visitor can treat weak references differently
    // from those that VisitObject receives.
    Visitor.VisitWeak(*static_cast<FWeakObjectPtr*>(Value), this);
}

UObject* FSoftObjectProperty::GetObjectPropertyValue(const void* PropertyValueAddress) const
{
    return static_cast<const FSoftObjectPtr*>(PropertyValueAddress)->Get();
}

void FSoftObjectProperty::SetObjectPropertyValue(void* PropertyValueAddress, UObject* Value) const
{
    *static_cast<FSoftObjectPtr*>(PropertyValueAddress) = ZE_AcceptsObject(Value) ? Value : nullptr;
}

FSoftObjectPath FSoftObjectProperty::GetSoftObjectPath(const void* PropertyValueAddress) const
{
    return static_cast<const FSoftObjectPtr*>(PropertyValueAddress)->ToSoftObjectPath();
}

void FSoftObjectProperty::SetSoftObjectPath(void* PropertyValueAddress, const FSoftObjectPath& Path) const
{
    *static_cast<FSoftObjectPtr*>(PropertyValueAddress) = Path;
}

// Compares paths without resolving them, so two references to an object that is not loaded can
// still be equal. A null B stands for the null path.
bool FSoftObjectProperty::Identical(const void* A, const void* B, uint32 PortFlags) const
{
    const FSoftObjectPath PathA = GetSoftObjectPath(A);
    return B ? PathA == GetSoftObjectPath(B) : PathA.IsNull();
}

void FSoftObjectProperty::ExportTextItem(FString& ValueStr, const void* PropertyValue, const void* DefaultValue, UObject* Parent,
                                         int32 PortFlags, UObject* ExportRootScope) const
{
    const FSoftObjectPath Path = GetSoftObjectPath(PropertyValue);
    if (Path.IsNull())
    {
        // Inside a struct or list a word is needed to mark the missing value; at the top level
        // empty text is enough. Import reads both as the null path.
        ValueStr += IsDelimited(PortFlags) ? TEXT("None") : TEXT("");
        return;
    }
    const FString Text = Path.ToString();
    ValueStr += IsDelimited(PortFlags) && NeedsQuotes(Text) ? ZE::QuoteString(Text) : Text;
}

const TCHAR* FSoftObjectProperty::ImportText_Internal(const TCHAR* Buffer, void* Data, int32 PortFlags, UObject* OwnerObject,
                                                      FOutputDevice* ErrorText) const
{
    FString Token;
    const TCHAR* End = ReadValueToken(Buffer, PortFlags | PPF_Delimited, Token);
    if (!End)
    {
        return nullptr;
    }
    Token = StripClassQuote(Token);
    // The path is stored without looking for its object, so importing a soft reference loads
    // nothing and succeeds for an object that is not there.
    SetSoftObjectPath(Data, Token.IsEmpty() || Token == TEXT("None") ? FSoftObjectPath() : FSoftObjectPath(Token));
    return End;
}

bool FSoftClassProperty::ZE_AcceptsObject(const UObject* Value) const
{
    if (!Value)
    {
        return true;
    }
    const UClass* Class = ZE::Private::ObjectAsClass(const_cast<UObject*>(Value));
    return Class && (!MetaClass || Class->IsChildOf(MetaClass));
}

// ---- Structs ----

void FStructProperty::InitializeValue(void* Dest) const
{
    // Structs bypass the value operations that FProperty uses and let the UScriptStruct build,
    // destroy, copy and compare the memory.
    Struct->InitializeStruct(Dest);
}

void FStructProperty::DestroyValue(void* Dest) const
{
    Struct->DestroyStruct(Dest);
}

void FStructProperty::CopyCompleteValue(void* Dest, const void* Src) const
{
    Struct->CopyScriptStruct(Dest, Src);
}

bool FStructProperty::Identical(const void* A, const void* B, uint32 PortFlags) const
{
    if (!B)
    {
        // A null B means the struct's defaults, so a default instance is built for this one
        // comparison.
        ZE::FScopedPropertyValue Default(this);
        return Struct->CompareScriptStruct(A, Default.Get(), PortFlags);
    }
    return Struct->CompareScriptStruct(A, B, PortFlags);
}

// Writes "(X=1,Y=2)" with members in the order of ZE_GetProperties, unless the struct has its own
// export hook. Members equal to their default are written as well.
void FStructProperty::ExportTextItem(FString& ValueStr, const void* PropertyValue, const void* DefaultValue, UObject* Parent,
                                     int32 PortFlags, UObject* ExportRootScope) const
{
    const UScriptStruct::FTextHooks& Hooks = Struct->ZE_GetTextHooks();
    if (Hooks.Export)
    {
        FString Custom;
        // The hook may decline by returning false, and the member form is then used.
        if (Hooks.Export(PropertyValue, Custom))
        {
            ValueStr += IsDelimited(PortFlags) && NeedsQuotes(Custom) ? ZE::QuoteString(Custom) : Custom;
            return;
        }
    }
    ValueStr += TEXT("(");
    bool bFirst = true;
    for (FProperty* Member : Struct->ZE_GetProperties())
    {
        if (!bFirst)
        {
            ValueStr += TEXT(",");
        }
        bFirst = false;
        ValueStr += Member->GetName();
        ValueStr += TEXT("=");
        Member->ExportTextItem(ValueStr, Member->ContainerPtrToValuePtr<void>(PropertyValue), nullptr, Parent, PortFlags | PPF_Delimited,
                               ExportRootScope);
    }
    ValueStr += TEXT(")");
}

// Reads the member form in any order. Members that are not mentioned keep their value, and a
// repeated one takes the last. Reading goes straight into Data, so a failure partway leaves the
// members read so far changed.
const TCHAR* FStructProperty::ImportText_Internal(const TCHAR* Buffer, void* Data, int32 PortFlags, UObject* OwnerObject,
                                                  FOutputDevice* ErrorText) const
{
    const UScriptStruct::FTextHooks& Hooks = Struct->ZE_GetTextHooks();
    const TCHAR* P = SkipSpaces(Buffer);
    // A leading '(' selects the member form even for a struct with an import hook; other text goes
    // to the hook.
    if (Hooks.Import && *P != u'(')
    {
        if (*P == u'"')
        {
            // Inside other values the custom form may have been quoted on export, so the quotes
            // are removed before the hook sees it.
            FString Token;
            const TCHAR* End = ZE::ReadQuotedString(P, Token);
            return End && Hooks.Import(*Token, Data) ? End : nullptr;
        }
        return Hooks.Import(P, Data);
    }
    if (*P != u'(')
    {
        return nullptr;
    }
    ++P;
    for (;;)
    {
        P = SkipSpaces(P);
        // Tested at the start of each round, so "()" changes nothing and a comma before the ')' is
        // allowed, as in "(X=1,)".
        if (*P == u')')
        {
            return P + 1;
        }
        const TCHAR* NameStart = P;
        while (*P && *P != u'=' && *P != u',' && *P != u')')
        {
            ++P;
        }
        if (*P != u'=')
        {
            return nullptr;
        }
        const FString MemberName = TrimmedRange(NameStart, P);
        FProperty* Member = Struct->FindPropertyByName(FName(*MemberName));
        // An unknown member name fails the whole struct; its value is not skipped.
        if (!Member)
        {
            return nullptr;
        }
        // Delimited is added so that the member's value stops at the ',' or ')' which the code
        // below checks for. The struct's own position is replaced by the one the member returns.
        P = Member->ImportText(P + 1, Member->ContainerPtrToValuePtr<void>(Data), PortFlags | PPF_Delimited, OwnerObject, ErrorText);
        if (!P)
        {
            return nullptr;
        }
        P = SkipSpaces(P);
        if (*P == u',')
        {
            ++P;
        }
        else if (*P != u')')
        {
            return nullptr;
        }
    }
}

bool FStructProperty::ZE_ContainsObjectReference() const
{
    return Struct && Struct->ZE_HasObjectReferences();
}

// Asks each member first, so members without references cost no visit and nested structs are
// entered only when they hold some.
void FStructProperty::ZE_VisitReferences(void* Value, ZE::FReferenceVisitor& Visitor) const
{
    for (FProperty* Member : Struct->ZE_GetProperties())
    {
        if (Member->ZE_ContainsObjectReference())
        {
            Member->ZE_VisitReferences(Member->ContainerPtrToValuePtr<void>(Value), Visitor);
        }
    }
}

// ---- Containers ----

namespace
{
// Reads "(a,b,c)", handing each element's text to Read; "()" is empty.
template <class FReadElement> const TCHAR* ImportList(const TCHAR* Buffer, FReadElement&& Read)
{
    const TCHAR* P = ExpectChar(Buffer, u'(');
    if (!P)
    {
        return nullptr;
    }
    P = SkipSpaces(P);
    // This test runs only before the first element. After a comma an element is expected, so a
    // number list fails on "(1,)".
    if (*P == u')')
    {
        return P + 1;
    }
    for (;;)
    {
        P = Read(P);
        if (!P)
        {
            return nullptr;
        }
        P = SkipSpaces(P);
        if (*P == u',')
        {
            ++P;
            continue;
        }
        if (*P == u')')
        {
            return P + 1;
        }
        return nullptr;
    }
}

// Visits a hashed element through a copy, so changed elements can be re-added under their new hash.
bool VisitThroughCopy(const FProperty* ElementProp, const void* Element, ZE::FReferenceVisitor& Visitor,
                      std::vector<std::unique_ptr<ZE::FScopedPropertyValue>>& Changed)
{
    // The element in the container must not change while it is hashed by its content, so the
    // visitor gets this copy.
    auto Copy = std::make_unique<ZE::FScopedPropertyValue>(ElementProp);
    ElementProp->CopyCompleteValue(Copy->Get(), Element);
    ElementProp->ZE_VisitReferences(Copy->Get(), Visitor);
    // Unchanged elements are reported as false and dropped. Each true result adds exactly one
    // entry to Changed, which lets callers keep a second list in step with it.
    if (ElementProp->Identical(Copy->Get(), Element))
    {
        return false;
    }
    Changed.push_back(std::move(Copy));
    return true;
}
} // namespace

FArrayProperty::~FArrayProperty()
{
    delete Inner;
}

// Arrays are equal when they have the same length and equal elements in the same order. A null B
// stands for an empty array.
bool FArrayProperty::Identical(const void* A, const void* B, uint32 PortFlags) const
{
    FScriptArrayHelper HA(this, A);
    if (!B)
    {
        return HA.Num() == 0;
    }
    FScriptArrayHelper HB(this, B);
    if (HA.Num() != HB.Num())
    {
        return false;
    }
    for (int32 I = 0; I < HA.Num(); ++I)
    {
        if (!Inner->Identical(HA.GetRawPtr(I), HB.GetRawPtr(I), PortFlags))
        {
            return false;
        }
    }
    return true;
}

void FArrayProperty::ExportTextItem(FString& ValueStr, const void* PropertyValue, const void* DefaultValue, UObject* Parent,
                                    int32 PortFlags, UObject* ExportRootScope) const
{
    FScriptArrayHelper Helper(this, PropertyValue);
    ValueStr += TEXT("(");
    for (int32 I = 0; I < Helper.Num(); ++I)
    {
        if (I > 0)
        {
            ValueStr += TEXT(",");
        }
        Inner->ExportTextItem(ValueStr, Helper.GetRawPtr(I), nullptr, Parent, PortFlags | PPF_Delimited, ExportRootScope);
    }
    ValueStr += TEXT(")");
}

const TCHAR* FArrayProperty::ImportText_Internal(const TCHAR* Buffer, void* Data, int32 PortFlags, UObject* OwnerObject,
                                                 FOutputDevice* ErrorText) const
{
    FScriptArrayHelper Helper(this, Data);
    // Emptied before parsing, so the old content is gone even if the text turns out to be invalid.
    Helper.EmptyValues();
    return ImportList(Buffer,
                      [&](const TCHAR* P) -> const TCHAR*
                      {
                          // The element is added first and then filled in place. Its address is
                          // fetched anew each time, since adding may move the storage.
                          const int32 Index = Helper.AddValue();
                          return Inner->ImportText(P, Helper.GetRawPtr(Index), PortFlags | PPF_Delimited, OwnerObject, ErrorText);
                      });
}

void FArrayProperty::ZE_VisitReferences(void* Value, ZE::FReferenceVisitor& Visitor) const
{
    FScriptArrayHelper Helper(this, Value);
    for (int32 I = 0; I < Helper.Num(); ++I)
    {
        Inner->ZE_VisitReferences(Helper.GetRawPtr(I), Visitor);
    }
}

FSetProperty::~FSetProperty()
{
    delete ElementProp;
}

// Order does not matter. With equal counts and no duplicates within a set, finding each element of
// A in B is enough.
bool FSetProperty::Identical(const void* A, const void* B, uint32 PortFlags) const
{
    FScriptSetHelper HA(this, A);
    if (!B)
    {
        return HA.Num() == 0;
    }
    FScriptSetHelper HB(this, B);
    if (HA.Num() != HB.Num())
    {
        return false;
    }
    for (void* Element : HA.GetElementPtrs())
    {
        if (!HB.Contains(Element))
        {
            return false;
        }
    }
    return true;
}

void FSetProperty::ExportTextItem(FString& ValueStr, const void* PropertyValue, const void* DefaultValue, UObject* Parent, int32 PortFlags,
                                  UObject* ExportRootScope) const
{
    FScriptSetHelper Helper(this, PropertyValue);
    ValueStr += TEXT("(");
    bool bFirst = true;
    for (void* Element : Helper.GetElementPtrs())
    {
        if (!bFirst)
        {
            ValueStr += TEXT(",");
        }
        bFirst = false;
        ElementProp->ExportTextItem(ValueStr, Element, nullptr, Parent, PortFlags | PPF_Delimited, ExportRootScope);
    }
    ValueStr += TEXT(")");
}

const TCHAR* FSetProperty::ImportText_Internal(const TCHAR* Buffer, void* Data, int32 PortFlags, UObject* OwnerObject,
                                               FOutputDevice* ErrorText) const
{
    FScriptSetHelper Helper(this, Data);
    Helper.EmptyElements();
    return ImportList(Buffer,
                      [&](const TCHAR* P) -> const TCHAR*
                      {
                          // The element is parsed into scratch space and added afterwards, because
                          // its hash depends on the finished value. An element that fails to parse
                          // is not added.
                          ZE::FScopedPropertyValue Element(ElementProp);
                          const TCHAR* End = ElementProp->ImportText(P, Element.Get(), PortFlags | PPF_Delimited, OwnerObject, ErrorText);
                          if (End)
                          {
                              Helper.AddElement(Element.Get());
                          }
                          return End;
                      });
}

void FSetProperty::ZE_VisitReferences(void* Value, ZE::FReferenceVisitor& Visitor) const
{
    FScriptSetHelper Helper(this, Value);
    std::vector<std::unique_ptr<ZE::FScopedPropertyValue>> Changed;
    std::vector<std::unique_ptr<ZE::FScopedPropertyValue>> Originals;
    // This loop only collects. The set is changed after it, since removing or adding here could
    // upset the element pointers being walked.
    for (void* Element : Helper.GetElementPtrs())
    {
        if (VisitThroughCopy(ElementProp, Element, Visitor, Changed))
        {
            // Removal needs the old value to find the element, and the pointer may not survive
            // earlier removals, so a copy is kept.
            auto Original = std::make_unique<ZE::FScopedPropertyValue>(ElementProp);
            ElementProp->CopyCompleteValue(Original->Get(), Element);
            Originals.push_back(std::move(Original));
        }
    }
    // Every removal comes before the first addition. Say A becomes B and B becomes C: {A,B} loses
    // both and gains B and C. Done pair by pair, the new B would be removed again along with the
    // old one.
    for (auto& Original : Originals)
    {
        Helper.RemoveElement(Original->Get());
    }
    for (auto& NewElement : Changed)
    {
        Helper.AddElement(NewElement->Get());
    }
}

FMapProperty::~FMapProperty()
{
    // Key and value properties are owned by the map property and go with it.
    delete KeyProp;
    delete ValueProp;
}

// Looks up A's keys in B, so the order of pairs does not matter. With equal counts, a key that
// only B has means that one of A's is missing there.
bool FMapProperty::Identical(const void* A, const void* B, uint32 PortFlags) const
{
    FScriptMapHelper HA(this, A);
    if (!B)
    {
        return HA.Num() == 0;
    }
    FScriptMapHelper HB(this, B);
    if (HA.Num() != HB.Num())
    {
        return false;
    }
    for (const auto& Pair : HA.GetPairPtrs())
    {
        void* Other = HB.FindValueFromKey(Pair.Key);
        if (!Other || !ValueProp->Identical(Pair.Value, Other, PortFlags))
        {
            return false;
        }
    }
    return true;
}

// Writes pairs as nested lists, for example "((A,1),(B,2))", which is the form ImportText_Internal
// expects.
void FMapProperty::ExportTextItem(FString& ValueStr, const void* PropertyValue, const void* DefaultValue, UObject* Parent, int32 PortFlags,
                                  UObject* ExportRootScope) const
{
    FScriptMapHelper Helper(this, PropertyValue);
    ValueStr += TEXT("(");
    bool bFirst = true;
    for (const auto& Pair : Helper.GetPairPtrs())
    {
        if (!bFirst)
        {
            ValueStr += TEXT(",");
        }
        bFirst = false;
        ValueStr += TEXT("(");
        KeyProp->ExportTextItem(ValueStr, Pair.Key, nullptr, Parent, PortFlags | PPF_Delimited, ExportRootScope);
        ValueStr += TEXT(",");
        ValueProp->ExportTextItem(ValueStr, Pair.Value, nullptr, Parent, PortFlags | PPF_Delimited, ExportRootScope);
        ValueStr += TEXT(")");
    }
    ValueStr += TEXT(")");
}

const TCHAR* FMapProperty::ImportText_Internal(const TCHAR* Buffer, void* Data, int32 PortFlags, UObject* OwnerObject,
                                               FOutputDevice* ErrorText) const
{
    FScriptMapHelper Helper(this, Data);
    Helper.EmptyValues();
    return ImportList(Buffer,
                      [&](const TCHAR* P) -> const TCHAR*
                      {
                          // P is reused as the running position. After a failed step it is null
                          // and the remaining steps are skipped, so the pair is added only if both
                          // parts and both brackets were read.
                          P = ExpectChar(P, u'(');
                          if (!P)
                          {
                              return nullptr;
                          }
                          // Key and value are built outside the map, so the key is hashed in its
                          // final form and a half-read pair leaves no trace.
                          ZE::FScopedPropertyValue Key(KeyProp);
                          ZE::FScopedPropertyValue Value(ValueProp);
                          P = KeyProp->ImportText(P, Key.Get(), PortFlags | PPF_Delimited, OwnerObject, ErrorText);
                          P = P ? ExpectChar(P, u',') : nullptr;
                          P = P ? ValueProp->ImportText(P, Value.Get(), PortFlags | PPF_Delimited, OwnerObject, ErrorText) : nullptr;
                          P = P ? ExpectChar(P, u')') : nullptr;
                          if (P)
                          {
                              Helper.AddPair(Key.Get(), Value.Get());
                          }
                          return P;
                      });
}

void FMapProperty::ZE_VisitReferences(void* Value, ZE::FReferenceVisitor& Visitor) const
{
    FScriptMapHelper Helper(this, Value);
    const bool bKeys = KeyProp->ZE_ContainsObjectReference();
    const bool bValues = ValueProp->ZE_ContainsObjectReference();
    if (bValues)
    {
        // Walked in place: the purge visits every map each time, and must not allocate.
        struct FValueVisit
        {
            const FProperty* Property;
            ZE::FReferenceVisitor* Visitor;
        } Context{ValueProp, &Visitor};
        // The callback captures nothing, so the property and the visitor travel through Context,
        // which lives in this frame for the length of the call. Changing a value in place is
        // allowed because only keys are hashed.
        MapOps->ForEachPair(
            Value,
            [](void*, void* PairValue, void* VisitContext)
            {
                const FValueVisit& Visit = *static_cast<const FValueVisit*>(VisitContext);
                Visit.Property->ZE_VisitReferences(PairValue, *Visit.Visitor);
            },
            &Context);
    }
    // Maps whose keys hold no references stop here, before any of the copying below.
    if (!bKeys)
    {
        return;
    }
    struct FMoved
    {
        std::unique_ptr<ZE::FScopedPropertyValue> OldKey;
        std::unique_ptr<ZE::FScopedPropertyValue> Value;
    };
    std::vector<std::unique_ptr<ZE::FScopedPropertyValue>> NewKeys;
    std::vector<FMoved> Moved;
    for (const auto& Pair : Helper.GetPairPtrs())
    {
        if (VisitThroughCopy(KeyProp, Pair.Key, Visitor, NewKeys))
        {
            FMoved Entry;
            Entry.OldKey = std::make_unique<ZE::FScopedPropertyValue>(KeyProp);
            KeyProp->CopyCompleteValue(Entry.OldKey->Get(), Pair.Key);
            Entry.Value = std::make_unique<ZE::FScopedPropertyValue>(ValueProp);
            // Values were visited above, so this copy already holds the updated references. With
            // the two passes swapped, a moved pair would bring back the old value.
            ValueProp->CopyCompleteValue(Entry.Value->Get(), Pair.Value);
            Moved.push_back(std::move(Entry));
        }
    }
    // As with sets, the old keys leave before the new ones enter, so a new key equal to another
    // pair's old key is not removed by mistake.
    for (FMoved& Entry : Moved)
    {
        Helper.RemovePair(Entry.OldKey->Get());
    }
    // NewKeys and Moved grew together, one entry per changed key, so the same index joins a new
    // key with its value.
    for (size_t I = 0; I < Moved.size(); ++I)
    {
        Helper.AddPair(NewKeys[I]->Get(), Moved[I].Value->Get());
    }
}

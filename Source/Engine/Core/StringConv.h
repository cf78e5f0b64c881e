// Conversions between TCHAR text and UTF-8, for files, the OS and std streams.
// The TCHAR_TO_UTF8 / UTF8_TO_TCHAR pointers live until the end of the full expression.
#pragma once

#include "Core/CoreTypes.h"
#include "Core/String.h"

#include <string>
#include <string_view>

namespace ZE
{
// Malformed input becomes U+FFFD rather than failing.
std::string Utf16ToUtf8(std::u16string_view Text);
std::u16string Utf8ToUtf16(std::string_view Text);
// Strict UTF-8: no overlong forms, surrogates or code points past U+10FFFF.
bool IsUtf8(std::string_view Bytes);

inline std::string ToUtf8(const FString& Str)
{
    return Utf16ToUtf8(Str.ZE_View());
}
inline std::string ToUtf8(const TCHAR* Str)
{
    return Utf16ToUtf8(Str ? std::u16string_view(Str) : std::u16string_view());
}
inline FString FromUtf8(std::string_view Text)
{
    return FString(Utf8ToUtf16(Text));
}
} // namespace ZE

class FTCHARToUTF8
{
public:
    explicit FTCHARToUTF8(const TCHAR* Source) : Converted(ZE::ToUtf8(Source)) {}
    FTCHARToUTF8(const TCHAR* Source, int32 SourceLen)
        : Converted(ZE::Utf16ToUtf8(Source && SourceLen > 0 ? std::u16string_view(Source, SIZE_T(SourceLen)) : std::u16string_view()))
    {
    }
    const ANSICHAR* Get() const { return Converted.c_str(); }
    int32 Length() const { return int32(Converted.size()); }

private:
    std::string Converted;
};

class FUTF8ToTCHAR
{
public:
    explicit FUTF8ToTCHAR(const ANSICHAR* Source) : Converted(ZE::Utf8ToUtf16(Source ? std::string_view(Source) : std::string_view())) {}
    FUTF8ToTCHAR(const ANSICHAR* Source, int32 SourceLen)
        : Converted(ZE::Utf8ToUtf16(Source && SourceLen > 0 ? std::string_view(Source, SIZE_T(SourceLen)) : std::string_view()))
    {
    }
    const TCHAR* Get() const { return Converted.c_str(); }
    int32 Length() const { return int32(Converted.size()); }

private:
    std::u16string Converted;
};

#define TCHAR_TO_UTF8(Str) (FTCHARToUTF8((const TCHAR*)(Str)).Get())
#define UTF8_TO_TCHAR(Str) (FUTF8ToTCHAR((const ANSICHAR*)(Str)).Get())
// This layer's narrow text is UTF-8 throughout.
#define TCHAR_TO_ANSI(Str) TCHAR_TO_UTF8(Str)
#define ANSI_TO_TCHAR(Str) UTF8_TO_TCHAR(Str)

// The math and colour types, dates and soft paths, as reflected structs, so members of these types
// load, save, copy and print like any other.
#include "Core/Color.h"
#include "Core/DateTime.h"
#include "Core/IntPoint.h"
#include "Core/Quat.h"
#include "Core/Rotator.h"
#include "Core/Transform.h"
#include "Core/Vector.h"
#include "Core/Vector2D.h"
#include "Core/Vector4.h"
#include "UObject/Class.h"
#include "UObject/SoftObjectPath.h"

namespace
{
// A null path is written as the word None, so the field is not left blank in the text.
bool ExportSoftPath(const FSoftObjectPath& Value, FString& Out)
{
    Out = Value.IsNull() ? FString(TEXT("None")) : Value.ToString();
    return true;
}

// Takes everything up to a comma, a closing bracket or the end of the text. From "/Game/A.A,Next"
// it reads "/Game/A.A" and returns a pointer to the comma, which is left for the caller. There is
// no quoting, so a path cannot contain either delimiter, and no text is refused.
const TCHAR* ImportSoftPath(const TCHAR* Buffer, FSoftObjectPath& Value)
{
    const TCHAR* End = Buffer;
    while (*End && *End != u',' && *End != u')')
    {
        ++End;
    }
    Value = FSoftObjectPath(FString(std::u16string(Buffer, size_t(End - Buffer))));
    return End;
}

// ISO 8601 in UTC, to the millisecond, in config text and JSON alike; an offset is read and folded in.
bool ExportDateTime(const FDateTime& Value, FString& Out)
{
    Out = Value.ToIso8601();
    return true;
}

// Cuts the text at the same delimiters as ImportSoftPath, but can fail: null tells the caller that
// the text is no date.
const TCHAR* ImportDateTime(const TCHAR* Buffer, FDateTime& Value)
{
    const TCHAR* End = Buffer;
    while (*End && *End != u',' && *End != u')')
    {
        ++End;
    }
    // Parsed into a local first, so Value keeps its old content when the text is refused.
    FDateTime Parsed;
    if (!FDateTime::ParseIso8601(*FString(std::u16string(Buffer, size_t(End - Buffer))).TrimStartAndEnd(), Parsed))
    {
        return nullptr;
    }
    Value = Parsed;
    return End;
}

bool ExportSoftClassPath(const FSoftClassPath& Value, FString& Out)
{
    return ExportSoftPath(Value, Out);
}

// Reads through ImportSoftPath, so both path types follow the same rules on delimiters, then
// builds the class path from the text of the result.
const TCHAR* ImportSoftClassPath(const TCHAR* Buffer, FSoftClassPath& Value)
{
    FSoftObjectPath Path;
    const TCHAR* End = ImportSoftPath(Buffer, Path);
    Value = FSoftClassPath(Path.ToString());
    return End;
}
} // namespace

// These structs are described member by member, and a new member has to be listed to be reflected.
// The soft paths and FDateTime at the end list none: their text functions above take the place of
// members.
ZE_BEGIN_REFLECT_EXTERNAL_STRUCT(FVector)
ZE_PROPERTY(X)
ZE_PROPERTY(Y)
ZE_PROPERTY(Z)
ZE_END_REFLECT()

ZE_BEGIN_REFLECT_EXTERNAL_STRUCT(FVector3f)
ZE_PROPERTY(X)
ZE_PROPERTY(Y)
ZE_PROPERTY(Z)
ZE_END_REFLECT()

ZE_BEGIN_REFLECT_EXTERNAL_STRUCT(FVector2D)
ZE_PROPERTY(X)
ZE_PROPERTY(Y)
ZE_END_REFLECT()

ZE_BEGIN_REFLECT_EXTERNAL_STRUCT(FVector2f)
ZE_PROPERTY(X)
ZE_PROPERTY(Y)
ZE_END_REFLECT()

ZE_BEGIN_REFLECT_EXTERNAL_STRUCT(FVector4)
ZE_PROPERTY(X)
ZE_PROPERTY(Y)
ZE_PROPERTY(Z)
ZE_PROPERTY(W)
ZE_END_REFLECT()

ZE_BEGIN_REFLECT_EXTERNAL_STRUCT(FIntPoint)
ZE_PROPERTY(X)
ZE_PROPERTY(Y)
ZE_END_REFLECT()

ZE_BEGIN_REFLECT_EXTERNAL_STRUCT(FIntVector)
ZE_PROPERTY(X)
ZE_PROPERTY(Y)
ZE_PROPERTY(Z)
ZE_END_REFLECT()

ZE_BEGIN_REFLECT_EXTERNAL_STRUCT(FRotator)
ZE_PROPERTY(Pitch)
ZE_PROPERTY(Yaw)
ZE_PROPERTY(Roll)
ZE_END_REFLECT()

ZE_BEGIN_REFLECT_EXTERNAL_STRUCT(FQuat)
ZE_PROPERTY(X)
ZE_PROPERTY(Y)
ZE_PROPERTY(Z)
ZE_PROPERTY(W)
ZE_END_REFLECT()

ZE_BEGIN_REFLECT_EXTERNAL_STRUCT(FTransform)
ZE_PROPERTY(Rotation)
ZE_PROPERTY(Translation)
ZE_PROPERTY(Scale3D)
ZE_END_REFLECT()

ZE_BEGIN_REFLECT_EXTERNAL_STRUCT(FLinearColor)
ZE_PROPERTY(R)
ZE_PROPERTY(G)
ZE_PROPERTY(B)
ZE_PROPERTY(A)
ZE_END_REFLECT()

ZE_BEGIN_REFLECT_EXTERNAL_STRUCT(FColor)
ZE_PROPERTY(B)
ZE_PROPERTY(G)
ZE_PROPERTY(R)
ZE_PROPERTY(A)
ZE_END_REFLECT()

ZE_BEGIN_REFLECT_EXTERNAL_STRUCT(FSoftObjectPath)
ZE_STRUCT_TEXT_HOOKS(&ExportSoftPath, &ImportSoftPath)
ZE_END_REFLECT()

ZE_BEGIN_REFLECT_EXTERNAL_STRUCT(FSoftClassPath)
ZE_STRUCT_TEXT_HOOKS(&ExportSoftClassPath, &ImportSoftClassPath)
ZE_END_REFLECT()

ZE_BEGIN_REFLECT_EXTERNAL_STRUCT(FDateTime)
ZE_STRUCT_TEXT_HOOKS(&ExportDateTime, &ImportDateTime)
ZE_END_REFLECT()

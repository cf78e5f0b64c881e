/*
 * Shortens a name to the capitalised first letters of its first two long enough words.
 */
#include "HUD/HudInitials.h"

namespace
{
constexpr int32 MaxInitials = 2;
// Shorter words ("de", "la") would make every name read the same.
constexpr int32 MinWordLength = 3;
} // namespace

// "Lance de feu" gives "LF"; an empty name, or one of short words only, gives an empty string.
FString MakeHudInitials(const FString& Name)
{
    FString Initials;
    const int32 Length = Name.Len();
    int32 WordStart = 0;
    while (WordStart < Length && Initials.Len() < MaxInitials)
    {
        while (WordStart < Length && FChar::IsWhitespace(Name[WordStart]))
        {
            ++WordStart;
        }
        int32 WordEnd = WordStart;
        while (WordEnd < Length && !FChar::IsWhitespace(Name[WordEnd]))
        {
            ++WordEnd;
        }
        if (WordEnd - WordStart >= MinWordLength)
        {
            const TCHAR First = Name[WordStart];
            // Only a to z change; digits and accented letters pass as they are.
            Initials.AppendChar(First >= 'a' && First <= 'z' ? TCHAR(First - 'a' + 'A') : First);
        }
        WordStart = WordEnd;
    }
    return Initials;
}

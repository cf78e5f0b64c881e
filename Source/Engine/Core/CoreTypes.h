// Fixed-width integers, the wide character type, and the assertion macros every
// other header stands on. Nothing here allocates or depends on another layer header.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <type_traits>
#include <utility>

using int8 = std::int8_t;
using int16 = std::int16_t;
using int32 = std::int32_t;
using int64 = std::int64_t;
using uint8 = std::uint8_t;
using uint16 = std::uint16_t;
using uint32 = std::uint32_t;
using uint64 = std::uint64_t;
using SIZE_T = std::size_t;
using SSIZE_T = std::ptrdiff_t;
using PTRINT = std::intptr_t;
using UPTRINT = std::uintptr_t;

// One code unit per shown character; sources are UTF-8, strings are UTF-16.
using TCHAR = char16_t;
using ANSICHAR = char;
using UTF8CHAR = char8_t;
using WIDECHAR = char16_t;

// Glues the u prefix onto a literal, making it UTF-16 to match TCHAR. Because ## stops its operand
// from being expanded, this macro is reached through TEXT.
#define ZE_TEXT_PASTE(x) u##x
// The extra level lets a macro argument expand before the prefix is pasted: TEXT("abc") becomes
// u"abc", and TEXT(__FILE__) becomes the file name rather than the token u__FILE__.
#define TEXT(x) ZE_TEXT_PASTE(x)

// Lies below every zero-based index, so it can stand for "no index". Keep such results in a signed
// type: converted to uint32, it becomes 4294967295.
inline constexpr int32 INDEX_NONE = -1;

// In the signed types the minimum reaches one further than the maximum (-128 against 127), so
// negating a minimum does not fit the same type.
inline constexpr int8 MIN_int8 = std::numeric_limits<int8>::min();
inline constexpr int8 MAX_int8 = std::numeric_limits<int8>::max();
inline constexpr uint8 MAX_uint8 = std::numeric_limits<uint8>::max();
inline constexpr int16 MIN_int16 = std::numeric_limits<int16>::min();
inline constexpr int16 MAX_int16 = std::numeric_limits<int16>::max();
inline constexpr uint16 MAX_uint16 = std::numeric_limits<uint16>::max();
inline constexpr int32 MIN_int32 = std::numeric_limits<int32>::min();
inline constexpr int32 MAX_int32 = std::numeric_limits<int32>::max();
inline constexpr uint32 MAX_uint32 = std::numeric_limits<uint32>::max();
inline constexpr int64 MIN_int64 = std::numeric_limits<int64>::min();
inline constexpr int64 MAX_int64 = std::numeric_limits<int64>::max();
inline constexpr uint64 MAX_uint64 = std::numeric_limits<uint64>::max();
// The smallest positive normalized float, not the most negative one; for the lowest value use
// -MAX_flt.
inline constexpr float MIN_flt = std::numeric_limits<float>::min();
inline constexpr float MAX_flt = std::numeric_limits<float>::max();
inline constexpr double MAX_dbl = std::numeric_limits<double>::max();

#define FORCEINLINE inline __attribute__((always_inline))
#define FORCENOINLINE __attribute__((noinline))
// Works on true arrays only. A pointer, including an array parameter, also compiles but yields
// pointer size divided by element size. The result is an unsigned size_t.
#define UE_ARRAY_COUNT(a) (sizeof(a) / sizeof((a)[0]))
#define UE_NODISCARD [[nodiscard]]
// The double negation reduces any truthy value to exactly 1, the value the branch hint compares
// with; a raw 4 would count as the unexpected case.
#define LIKELY(x) __builtin_expect(!!(x), 1)
#define UNLIKELY(x) __builtin_expect(!!(x), 0)

namespace ZE
{
// Prints the failed expression with its place and aborts. Every build keeps checks.
[[noreturn]] void CheckFailed(const char* Expr, const char* File, int Line, const char* Message = nullptr);

// Reports a failed ensure once per call site; returns false so `if (!ensure(x))` works.
bool EnsureFailed(const char* Expr, const char* File, int Line, const char* Message, bool& bAlreadyReported);
} // namespace ZE

// The do/while (0) wrapper makes the macro one statement, so it needs a semicolon and can sit in
// an unbraced if/else. The expression is evaluated exactly once.
#define check(expr)                                                                                                                        \
    do                                                                                                                                     \
    {                                                                                                                                      \
        if (UNLIKELY(!(expr)))                                                                                                             \
            ::ZE::CheckFailed(#expr, __FILE__, __LINE__);                                                                                  \
    } while (0)
// The message is stringified, not formatted: the report shows the source text of msg, quotes and
// format codes included, and the extra arguments are dropped without being evaluated.
#define checkf(expr, msg, ...)                                                                                                             \
    do                                                                                                                                     \
    {                                                                                                                                      \
        if (UNLIKELY(!(expr)))                                                                                                             \
            ::ZE::CheckFailed(#expr, __FILE__, __LINE__, #msg);                                                                            \
    } while (0)
// Identical to check, so its cost is paid wherever check's is.
#define checkSlow(expr) check(expr)
// CheckFailed is noreturn, so a function that must return a value may end with this.
#define checkNoEntry() ::ZE::CheckFailed("unreachable code reached", __FILE__, __LINE__)
#define unimplemented() ::ZE::CheckFailed("not implemented", __FILE__, __LINE__)
// Expands to check, so side effects in the expression happen exactly once.
#define verify(expr) check(expr)
// An expression rather than a statement: true when expr holds, otherwise false after reporting.
// The lambda runs only on failure, and each expansion has its own lambda with its own static flag,
// which is what limits the report to one per call site. A check in a loop failing 1000 times
// prints one line and yields false 1000 times.
#define ensure(expr)                                                                                                                       \
    (LIKELY(!!(expr)) ||                                                                                                                   \
     [](const char* f, int l)                                                                                                              \
     {                                                                                                                                     \
         static bool bSeen = false;                                                                                                        \
         return ::ZE::EnsureFailed(#expr, f, l, nullptr, bSeen);                                                                           \
     }(__FILE__, __LINE__))
// Works as ensure does, but adds the source text of msg to the report. The remaining arguments are
// not evaluated, so they must not carry needed side effects.
#define ensureMsgf(expr, msg, ...)                                                                                                         \
    (LIKELY(!!(expr)) ||                                                                                                                   \
     [](const char* f, int l)                                                                                                              \
     {                                                                                                                                     \
         static bool bSeen = false;                                                                                                        \
         return ::ZE::EnsureFailed(#expr, f, l, #msg, bSeen);                                                                              \
     }(__FILE__, __LINE__))

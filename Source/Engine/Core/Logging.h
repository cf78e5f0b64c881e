// UE_LOG and log categories. Every line goes to stderr ("LogX: Warning: text") and to
// each live ZE::FLogCapture, so tests can assert on what was logged.
#pragma once

#include "Core/Array.h"
#include "Core/CoreTypes.h"
#include "Core/Name.h"
#include "Core/String.h"

namespace ELogVerbosity
{
// The numeric order carries meaning: severity falls as the value rises, and filtering, clamping
// and warning counts all compare these values. A new level has to go in at its proper rank.
enum Type : uint8
{
    NoLogging = 0,
    Fatal,
    Error,
    Warning,
    Display,
    Log,
    Verbose,
    VeryVerbose,
    // An alias for the most detailed level. As a compile-time ceiling it lets SetVerbosity choose
    // any level.
    All = VeryVerbose,
};

const TCHAR* ToString(Type Verbosity);
} // namespace ELogVerbosity

// The runtime state of a category: its name, its current threshold and the ceiling that threshold
// may not pass. UE_LOG consults it before formatting anything.
struct FLogCategoryBase
{
    FLogCategoryBase(const TCHAR* CategoryName, ELogVerbosity::Type DefaultVerbosity, ELogVerbosity::Type CompileTimeVerbosity);

    FName GetCategoryName() const { return CategoryName; }
    ELogVerbosity::Type GetVerbosity() const { return Verbosity; }
    // Clamps to the ceiling: with a ceiling of Log (5), asking for Verbose (6) stores Log, while
    // asking for Warning (3) stores Warning.
    void SetVerbosity(ELogVerbosity::Type NewVerbosity)
    {
        Verbosity = NewVerbosity > CompileTimeVerbosity ? CompileTimeVerbosity : NewVerbosity;
    }
    // A line passes when its level is at or below the threshold. At Warning (3), Error (2) passes
    // and Display (4) is suppressed. A NoLogging threshold suppresses even Fatal here, which is
    // why UE_LOG tests for Fatal separately.
    bool IsSuppressed(ELogVerbosity::Type VerbosityLevel) const { return VerbosityLevel > Verbosity; }

private:
    FName CategoryName;
    ELogVerbosity::Type Verbosity;
    ELogVerbosity::Type CompileTimeVerbosity;
};

// Carries both levels in the type, so the category macros only have to pass the name to the
// constructor.
template <ELogVerbosity::Type InDefaultVerbosity, ELogVerbosity::Type InCompileTimeVerbosity> struct FLogCategory : public FLogCategoryBase
{
    explicit FLogCategory(const TCHAR* CategoryName) : FLogCategoryBase(CategoryName, InDefaultVerbosity, InCompileTimeVerbosity) {}
};

namespace ZE
{
struct FLogLine
{
    FName Category;
    ELogVerbosity::Type Verbosity = ELogVerbosity::Log;
    FString Message;
};

// Collects every line logged while it lives (captures may nest; each sees all lines).
class FLogCapture
{
public:
    // bQuiet keeps the captured lines off stderr, for tests that expect warnings.
    explicit FLogCapture(bool bQuiet = false);
    ~FLogCapture();
    // The list of live captures stores this object's address, so a copy would be unregistered and
    // receive no lines.
    FLogCapture(const FLogCapture&) = delete;
    FLogCapture& operator=(const FLogCapture&) = delete;

    // Refers to the live array, so a later logged line or Clear() can invalidate references to its
    // elements.
    const TArray<FLogLine>& GetLines() const { return Lines; }
    int32 Num() const { return Lines.Num(); }
    int32 Count(ELogVerbosity::Type Verbosity) const;
    // Warnings, errors and fatals together.
    int32 NumWarningsOrWorse() const;
    // Any line whose text contains Text (ignoring case), optionally of one verbosity.
    bool Contains(const TCHAR* Text) const;
    bool Contains(ELogVerbosity::Type Verbosity, const TCHAR* Text) const;
    // Drops the lines gathered so far but stays registered, so a test can check one step at a
    // time.
    void Clear() { Lines.Reset(); }

private:
    // LogMessage appends to Lines and reads bQuiet directly, under the lock that guards the
    // capture list.
    friend void LogMessage(const FLogCategoryBase&, ELogVerbosity::Type, const FString&);
    TArray<FLogLine> Lines;
    bool bQuiet;
};

// Fatal lines abort after being written.
void LogMessage(const FLogCategoryBase& Category, ELogVerbosity::Type Verbosity, const FString& Message);
} // namespace ZE

// Declares a dedicated struct and an extern object of it. For LogTemp the type is
// FLogCategoryLogTemp, the object is LogTemp, and the stringised name becomes the prefix printed
// on its lines. The caller supplies the closing semicolon.
#define DECLARE_LOG_CATEGORY_EXTERN(CategoryName, DefaultVerbosity, CompileTimeVerbosity)                                                  \
    extern struct FLogCategory##CategoryName                                                                                               \
        : public ::FLogCategory<::ELogVerbosity::DefaultVerbosity, ::ELogVerbosity::CompileTimeVerbosity>                                  \
    {                                                                                                                                      \
        FLogCategory##CategoryName() : FLogCategory(TEXT(#CategoryName)) {}                                                                \
    } CategoryName

// Defines the object declared by the extern macro, so it belongs in exactly one source file.
#define DEFINE_LOG_CATEGORY(CategoryName) FLogCategory##CategoryName CategoryName

// Declares and defines in one step with internal linkage. Placed in a header, it would give each
// including source file its own category with its own threshold.
#define DEFINE_LOG_CATEGORY_STATIC(CategoryName, DefaultVerbosity, CompileTimeVerbosity)                                                   \
    static struct FLogCategory##CategoryName                                                                                               \
        : public ::FLogCategory<::ELogVerbosity::DefaultVerbosity, ::ELogVerbosity::CompileTimeVerbosity>                                  \
    {                                                                                                                                      \
        FLogCategory##CategoryName() : FLogCategory(TEXT(#CategoryName)) {}                                                                \
    } CategoryName

// Verbosity is pasted after ELogVerbosity::, so it must be an enumerator name and not a variable.
// Format arguments are evaluated only when the line passes, so they must not have side effects the
// program relies on. __VA_OPT__ drops the comma when there are no arguments, and the do/while
// makes the macro a single statement in an unbraced if/else.
#define UE_LOG(CategoryName, Verbosity, Format, ...)                                                                                       \
    do                                                                                                                                     \
    {                                                                                                                                      \
        if (::ELogVerbosity::Verbosity == ::ELogVerbosity::Fatal || !(CategoryName).IsSuppressed(::ELogVerbosity::Verbosity))              \
        {                                                                                                                                  \
            ::ZE::LogMessage((CategoryName), ::ELogVerbosity::Verbosity, ::FString::Printf(Format __VA_OPT__(, ) __VA_ARGS__));            \
        }                                                                                                                                  \
    } while (0)

// Condition is evaluated even when the category is suppressed, and before the category is looked
// at; the format arguments are skipped if it is false.
#define UE_CLOG(Condition, CategoryName, Verbosity, Format, ...)                                                                           \
    do                                                                                                                                     \
    {                                                                                                                                      \
        if (Condition)                                                                                                                     \
        {                                                                                                                                  \
            UE_LOG(CategoryName, Verbosity, Format __VA_OPT__(, ) __VA_ARGS__);                                                            \
        }                                                                                                                                  \
    } while (0)

DECLARE_LOG_CATEGORY_EXTERN(LogTemp, Log, All);

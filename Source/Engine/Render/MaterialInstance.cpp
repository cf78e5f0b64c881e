/*
 * Resolves a material instance's parameters by walking from the instance up through its parents,
 * nearest first, until a link answers. The getters share one walker and one array search: an
 * instance link is answered from its own override arrays, and the first link that is not an
 * instance ends the chain by answering for itself. Gathering uses the same walk but applies the
 * links in reverse. Nothing is cached, so a change to a parent shows in the next read of each
 * instance below it that does not override the name.
 */
#include "Render/MaterialInstance.h"

#include "Render/Material.h"
#include "Render/Texture.h"
#include "UObject/Class.h"

// Abstract, so objects are made from a concrete subclass. The subclass registered below adds no
// properties; the parent and the three override arrays are all it carries.
ZE_BEGIN_REFLECT_IN_PACKAGE(UMaterialInstance, "/Script/Engine", nullptr, CLASS_Abstract)
ZE_PROPERTY(Parent)
ZE_PROPERTY(ScalarParameterValues)
ZE_PROPERTY(VectorParameterValues)
ZE_PROPERTY(TextureParameterValues)
ZE_END_REFLECT()

ZE_BEGIN_REFLECT_IN_PACKAGE(UMaterialInstanceConstant, "/Script/Engine", nullptr, CLASS_None)
ZE_END_REFLECT()

namespace
{
// Walks Start and its parents, nearest first, until Visit returns true; gives up on a loop.
template <class TVisit> bool VisitChain(const UMaterialInterface* Start, int32 MaxDepth, TVisit&& Visit)
{
    // MaxDepth counts Start itself. With a limit of 32 the walk sees the instance and at most 31
    // links above it; two instances that are each other's parent are visited 16 times each, then
    // the result is false.
    const UMaterialInterface* Current = Start;
    for (int32 Depth = 0; Current && Depth < MaxDepth; ++Depth)
    {
        if (Visit(Current))
        {
            return true;
        }
        // A link that is not an instance has no parent to follow, so the failed cast ends the walk
        // after that link was visited. The const_cast only feeds Cast; nothing is written through
        // the pointer.
        const UMaterialInstance* Instance = Cast<UMaterialInstance>(const_cast<UMaterialInterface*>(Current));
        Current = Instance ? Instance->Parent.Get() : nullptr;
    }
    return false;
}

// Matches on the name alone and returns the first hit, or null. The pointer leads into the array,
// so it must be used before the array changes.
template <class TValue, class TEntry> const TEntry* FindOverride(const TArray<TEntry>& Entries, FName Name)
{
    return Entries.FindByPredicate([Name](const TEntry& Entry) { return Entry.ParameterInfo.Name == Name; });
}
} // namespace

UMaterial* UMaterialInstance::GetMaterial()
{
    // The static_cast selects the const overload; without it this call would pick itself and
    // recurse forever.
    return const_cast<UMaterial*>(static_cast<const UMaterialInstance*>(this)->GetMaterial());
}

const UMaterial* UMaterialInstance::GetMaterial() const
{
    const UMaterial* Root = nullptr;
    VisitChain(this, MaxParentDepth,
               [&Root](const UMaterialInterface* Link)
               {
                   // The cast yields null for each instance on the way, so Root stays null when
                   // the chain ends without a material or runs into the depth limit.
                   Root = Cast<UMaterial>(const_cast<UMaterialInterface*>(Link));
                   return Root != nullptr;
               });
    return Root;
}

// Each instance link is searched directly instead of through its own getter, which would start
// another full walk from that link. Say the root has Glow 1, the parent overrides it with 2 and
// this instance has no entry: the first visit misses, the second writes 2 and stops, and the root
// is not asked.
bool UMaterialInstance::GetScalarParameterValue(const FHashedMaterialParameterInfo& ParameterInfo, float& OutValue,
                                                bool bOveriddenOnly) const
{
    return VisitChain(this, MaxParentDepth,
                      [&](const UMaterialInterface* Link)
                      {
                          if (const UMaterialInstance* Instance = Cast<UMaterialInstance>(const_cast<UMaterialInterface*>(Link)))
                          {
                              const FScalarParameterValue* Found = FindOverride<float>(Instance->ScalarParameterValues, ParameterInfo.Name);
                              if (Found)
                              {
                                  // Written only on a hit, so a caller's preset value survives a
                                  // miss.
                                  OutValue = Found->ParameterValue;
                              }
                              return Found != nullptr;
                          }
                          // Only this last link receives bOveriddenOnly, because an instance's
                          // entries are overrides by definition and count either way. If it
                          // returns false the walk has no further parent and the whole query is
                          // false.
                          return Link->GetScalarParameterValue(ParameterInfo, OutValue, bOveriddenOnly);
                      });
}

bool UMaterialInstance::GetVectorParameterValue(const FHashedMaterialParameterInfo& ParameterInfo, FLinearColor& OutValue,
                                                bool bOveriddenOnly) const
{
    return VisitChain(this, MaxParentDepth,
                      [&](const UMaterialInterface* Link)
                      {
                          if (const UMaterialInstance* Instance = Cast<UMaterialInstance>(const_cast<UMaterialInterface*>(Link)))
                          {
                              // Found replaces the whole colour. Channels are not merged with the
                              // parent's value, so an override has to supply all four.
                              const FVectorParameterValue* Found =
                                  FindOverride<FLinearColor>(Instance->VectorParameterValues, ParameterInfo.Name);
                              if (Found)
                              {
                                  OutValue = Found->ParameterValue;
                              }
                              return Found != nullptr;
                          }
                          return Link->GetVectorParameterValue(ParameterInfo, OutValue, bOveriddenOnly);
                      });
}

bool UMaterialInstance::GetTextureParameterValue(const FHashedMaterialParameterInfo& ParameterInfo, UTexture*& OutValue,
                                                 bool bOveriddenOnly) const
{
    return VisitChain(this, MaxParentDepth,
                      [&](const UMaterialInterface* Link)
                      {
                          if (const UMaterialInstance* Instance = Cast<UMaterialInstance>(const_cast<UMaterialInterface*>(Link)))
                          {
                              const FTextureParameterValue* Found =
                                  FindOverride<UTexture*>(Instance->TextureParameterValues, ParameterInfo.Name);
                              if (Found)
                              {
                                  // An entry that holds a null texture still counts as found: the
                                  // query returns true with a null OutValue, and the parent's
                                  // texture stays hidden.
                                  OutValue = Found->ParameterValue.Get();
                              }
                              return Found != nullptr;
                          }
                          return Link->GetTextureParameterValue(ParameterInfo, OutValue, bOveriddenOnly);
                      });
}

void UMaterialInstance::ZE_GatherScalarParameters(TMap<FName, float>& OutValues) const
{
    // Root first, so the nearest override is the one left standing. Every canvas draw gathers,
    // so the chain stays off the heap.
    TArray<const UMaterialInterface*, TInlineAllocator<MaxParentDepth>> Chain;
    // The visitor returns false to keep the walk going to the end, so the result of VisitChain
    // means nothing here. The depth limit equals the inline capacity, so even a looping chain
    // fits.
    VisitChain(this, MaxParentDepth,
               [&Chain](const UMaterialInterface* Link)
               {
                   Chain.Add(Link);
                   return false;
               });
    // With root 1, parent 2 and this instance 3 for one name, the writes are 1, 2, 3 and 3
    // remains. OutValues is not cleared first, so entries the caller already had stay unless a
    // link writes the same name.
    for (int32 I = Chain.Num() - 1; I >= 0; --I)
    {
        if (const UMaterialInstance* Instance = Cast<UMaterialInstance>(const_cast<UMaterialInterface*>(Chain[I])))
        {
            for (const FScalarParameterValue& Entry : Instance->ScalarParameterValues)
            {
                OutValues.Add(Entry.ParameterInfo.Name, Entry.ParameterValue);
            }
        }
        else
        {
            // Only the last link collected can be something other than an instance, so this branch
            // runs at most once, on the first pass, and lays down the defaults that later passes
            // overwrite.
            Chain[I]->ZE_GatherScalarParameters(OutValues);
        }
    }
}

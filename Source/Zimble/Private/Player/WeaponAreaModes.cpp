// The area and strike fire modes of the weapon component: they hit enemies directly the moment the
// slot fires. Damage, slows, stuns and pushes never wait on presentation.
#include "Core/MathUtility.h"
#include "Cube/CubeWorld.h"
#include "Cube/PropSubsystem.h"
#include "Enemies/EnemySubsystem.h"
#include "Enemies/FaceSpatialGrid.h"
#include "Feedback/FeedbackSubsystem.h"
#include "GameFramework/Actor.h"
#include "GameFramework/CapsuleComponent.h"
#include "GameFramework/Character.h"
#include "GameFramework/StaticMeshComponent.h"
#include "GameFramework/World.h"
#include "Player/PlayerStatsComponent.h"
#include "Player/WeaponComponent.h"
#include "Player/WeaponData.h"
#include "Shared/CosmeticComponent.h"
#include "UObject/UObjectGlobals.h"

#include <algorithm>
#include <limits>

namespace
{
// Start targets, strike points and directions: room for 8 before they allocate.
using FTargetList = TArray<int32, TInlineAllocator<8>>;
using FPointList = TArray<FFacePoint, TInlineAllocator<8>>;
using FDirectionList = TArray<FVector2D, TInlineAllocator<8>>;

// Used by the aura when its weapon sets no stun duration.
constexpr float DefaultAuraStun = 0.8f;
// The stun of chain lightning and thunder strikes, whatever duration the weapon sets.
constexpr float StrikeStun = 0.6f;
// The stun of slaps and cones; a sweep uses it only when its weapon sets no duration.
constexpr float HitStun = 0.8f;
constexpr float MinStrikeRadius = 60.f;
constexpr float MinBeamHalfWidth = 10.f;
// Also sizes the stack arrays in HitBeamInOneWalk, so a beam must not take more samples than this.
constexpr int32 MaxBeamSamples = 48;
// The nearest few kept in one walk; more than that and the query sorts its whole list.
constexpr int32 MaxNearestKept = 17;
// Rounding room on the bound of an outward walk.
constexpr double EdgeSlack = 1e-3;
// The full opening in degrees; half of it is used on each side of a cone's direction.
constexpr float MinConeAngle = 10.f;
// Within 60 units every cone reaches, whatever the angle.
constexpr double ConeCloseSquared = 3600.0;
constexpr float MinSweepDuration = 0.05f;
// In degrees. The blade starts this far behind the first target, so it is seen swinging into it.
constexpr float SweepLead = 200.f;
// The ring lies this far above the hero's feet.
constexpr float AuraRingLift = 26.f;
constexpr float EnemyHitHeight = 60.f;
constexpr float SlapWordHeight = 170.f;
constexpr float FaceHalfSizeWithoutCube = 1000.f;
constexpr float BoltHeight = 55.f;
constexpr float StrikeSkyHeight = 950.f;
constexpr float StrikeScatter = 90.f;
constexpr float BeamEndHeight = 33.f;
constexpr float BeamSideOffset = 6.f;
constexpr int32 BeamBurstHits = 3;
const FLinearColor SlapColour(1.f, 0.45f, 0.7f, 1.f);
// Everything a sweep reaches breaks.
constexpr float SweepPropDamage = 100000.f;

// Normalised, or zero when both components are within 1e-4.
FVector2D UnitOrZero(const FVector2D& Delta)
{
    return Delta.IsNearlyZero(1e-4) ? FVector2D::ZeroVector : Delta.GetSafeNormal();
}

// The nearest few enemies a radius query round centre takes, ascending: an enemy no nearer than
// bound (or than the last of keep kept), or one that skip refuses, is never put to the query's
// test. Run walks the query's cells in its order, so ties keep the first met; RunOutward walks
// them ring by ring out from the centre's cell and stops where no enemy can come nearer, which
// gives the same kept list only while no two of them are at one distance. Both return false when
// a distance was not a number.
template <class FSkip> struct FNearestWalk
{
    // The face must be a valid cube side, since it indexes the grids unchecked, and inKeep must
    // lie between 1 and MaxNearestKept, the size of the result arrays. The probe buffer is
    // borrowed and is overwritten during the walk.
    FNearestWalk(const UEnemySubsystem& enemies, const FFacePoint& centre, float radius, int32 inKeep, double inBound, FSkip inSkip,
                 TArray<int32>& probe)
        : grid(enemies.grids[uint8(centre.face)]), query(enemies, centre.face, radius, centre.position, probe), keep(inKeep),
          bound(inBound), threshold(inBound), skip(inSkip)
    {
        // The cells ForEachInRadius walks for the query.
        const float Walk = radius + enemies.maxEnemyRadius;
        firstColumn = grid.CellIndex(centre.position.X - Walk);
        lastColumn = grid.CellIndex(centre.position.X + Walk);
        firstRow = grid.CellIndex(centre.position.Y - Walk);
        lastRow = grid.CellIndex(centre.position.Y + Walk);
    }

    bool Run()
    {
        // A grid without cells ends the loop at once, leaving nothing kept.
        for (int32 Row = firstRow; grid.cellsPerSide > 0 && Row <= lastRow; ++Row)
        {
            VisitCells(Row, firstColumn, lastColumn);
        }
        return bNumbers;
    }

    // drift: how far any enemy of the face stands outside its grid cell.
    bool RunOutward(double drift)
    {
        if (grid.cellsPerSide < 1)
        {
            return true;
        }
        const FVector2D Centre = query.centre;
        const int32 Column = grid.CellIndex(Centre.X);
        const int32 Row = grid.CellIndex(Centre.Y);
        // The largest gap between the centre's cell and a side of the query's cell block, so the
        // last ring covers the whole block. Columns 3 to 6 round column 4 need 2 rings.
        const int32 Rings = FMath::Max(FMath::Max(Column - firstColumn, lastColumn - Column), FMath::Max(Row - firstRow, lastRow - Row));
        for (int32 Ring = 0; Ring <= Rings; ++Ring)
        {
            // Needs keep of at least 2, because distances[keep - 2] is read below. The last kept
            // place serves only to reveal a tie, so the walk may end once the keep - 1 nearest are
            // certain.
            if (Ring > 0 && kept >= keep - 1)
            {
                // The nearest any enemy of this ring or beyond can stand, against the last needed.
                double Gap = std::numeric_limits<double>::infinity();
                // A side counts only while the ring still has cells of the query there. With cells
                // of 100 and the centre 30 from its cell's low edge, ring 1 is 30 away on the low
                // side and 70 on the high side; ring 2 is 130 and 170 away.
                if (Column - Ring >= firstColumn)
                {
                    Gap = FMath::Min(Gap, Centre.X - CellEdge(Column - Ring + 1));
                }
                if (Column + Ring <= lastColumn)
                {
                    Gap = FMath::Min(Gap, CellEdge(Column + Ring) - Centre.X);
                }
                if (Row - Ring >= firstRow)
                {
                    Gap = FMath::Min(Gap, Centre.Y - CellEdge(Row - Ring + 1));
                }
                if (Row + Ring <= lastRow)
                {
                    Gap = FMath::Min(Gap, CellEdge(Row + Ring) - Centre.Y);
                }
                // Enemies may have moved since the grid was built, so one listed in a far cell can
                // stand nearer than that cell's edge. An infinite drift makes the gap useless, and
                // the walk then covers every ring.
                Gap -= drift + EdgeSlack;
                // A negative gap would turn positive when squared, hence the first test. The
                // comparison is strict: an unseen enemy at exactly the last needed distance would
                // be a tie, and that must be found.
                if (Gap > 0.0 && Gap * Gap > distances[keep - 2])
                {
                    break;
                }
            }
            const int32 FromColumn = FMath::Max(firstColumn, Column - Ring);
            const int32 ToColumn = FMath::Min(lastColumn, Column + Ring);
            if (Row - Ring >= firstRow)
            {
                VisitCells(Row - Ring, FromColumn, ToColumn);
            }
            // Ring 0 is a single row, already visited above; without this test its enemies would
            // be inserted twice and look like ties.
            if (Ring > 0 && Row + Ring <= lastRow)
            {
                VisitCells(Row + Ring, FromColumn, ToColumn);
            }
            // The two side columns without their corners, which the top and bottom rows have
            // covered.
            for (int32 Side = FMath::Max(firstRow, Row - Ring + 1); Ring > 0 && Side <= FMath::Min(lastRow, Row + Ring - 1); ++Side)
            {
                for (const int32 Edge : {Column - Ring, Column + Ring})
                {
                    if (Edge >= firstColumn && Edge <= lastColumn)
                    {
                        VisitCells(Side, Edge, Edge);
                    }
                }
            }
        }
        return bNumbers;
    }

    // The low edge of a row or column (the high edge of the one before).
    double CellEdge(int32 index) const { return double(index) * grid.cellSize - grid.halfSize; }

    void VisitCells(int32 row, int32 fromColumn, int32 toColumn)
    {
        const int32* Starts = grid.cellStarts.GetData();
        const int32* Sorted = grid.items.GetData();
        const uint32 NumSlots = uint32(query.numSlots);
        const FVector2D* Positions = query.positions;
        const FVector2D Centre = query.centre;
        const int32 RowBase = row * grid.cellsPerSide;
        // Neighbouring cells of a row lie one after the other in the item list, so the whole
        // stretch is read as one run up to the start of the cell after the last.
        const int32 End = Starts[RowBase + toColumn + 1];
        for (int32 Item = Starts[RowBase + fromColumn]; Item < End; ++Item)
        {
            const int32 Slot = Sorted[Item];
            // The unsigned comparison turns away negative slots as well as those past the end.
            if (uint32(Slot) >= NumSlots)
            {
                continue;
            }
            const double Distance = FVector2D::DistSquared(Positions[Slot], Centre);
            // Written as a negated less-than so that a distance that is not a number lands here
            // too. It is recorded, and the callers then fall back to a walk that does not rely on
            // the order of distances.
            if (!(Distance < threshold))
            {
                bNumbers &= !FMath::IsNaN(Distance);
                continue;
            }
            if (skip(Slot))
            {
                continue;
            }
            // The query's own test appends the slot when it accepts it, so an empty buffer
            // beforehand makes a non-empty one mean yes.
            query.out.Reset();
            query(Slot);
            if (!query.out.IsEmpty())
            {
                Insert(Slot, Distance);
            }
        }
    }

    // Shifts farther entries back one place and drops the last when full. With 4, 9 and 16 kept
    // out of three, a 6 gives 4, 6, 9 and the threshold falls from 16 to 9. An equal distance does
    // not move ahead, so the first met stays first.
    void Insert(int32 slot, double distance)
    {
        int32 At = FMath::Min(kept, keep - 1);
        for (; At > 0 && distance < distances[At - 1]; --At)
        {
            distances[At] = distances[At - 1];
            slots[At] = slots[At - 1];
        }
        distances[At] = distance;
        slots[At] = slot;
        kept = FMath::Min(kept + 1, keep);
        // Until the list is full any enemy inside the bound is wanted; after that only one nearer
        // than the last kept.
        threshold = kept == keep ? distances[keep - 1] : bound;
    }

    // True when the kept distances rise strictly.
    bool IsStrictlyOrdered() const
    {
        // With one entry more than the caller needs, this also catches a tie between the last one
        // needed and the first one left out.
        for (int32 Index = 1; Index < kept; ++Index)
        {
            if (!(distances[Index - 1] < distances[Index]))
            {
                return false;
            }
        }
        return true;
    }

    // Held by reference, so the face's grid must not be rebuilt while the walk lives.
    const FFaceSpatialGrid& grid;
    UEnemySubsystem::Collect query;
    int32 keep;
    double bound;
    // The squared distance an enemy must beat to be put to the query's test; it only shrinks as
    // the list fills.
    double threshold;
    FSkip skip;
    int32 firstColumn = 0;
    int32 lastColumn = -1;
    int32 firstRow = 0;
    int32 lastRow = -1;
    bool bNumbers = true;
    int32 kept = 0;
    double distances[MaxNearestKept];
    int32 slots[MaxNearestKept];
};

const FText& SlapWord(int32 Pick)
{
    static const FText Words[] = {
        NSLOCTEXT("ZimbleWeapons", "Slap1", "PAF !"),
        NSLOCTEXT("ZimbleWeapons", "Slap2", "CLAC !"),
        NSLOCTEXT("ZimbleWeapons", "Slap3", "SBAF !"),
    };
    // A random draw of exactly 1 makes the caller pass 3, which the clamp turns into the last
    // word.
    return Words[FMath::Clamp(Pick, 0, 2)];
}
} // namespace

// Pulses whether or not an enemy is near: the sound, the ring and the prop damage do not depend on
// a target. Survivors of the damage are then slowed and may be stunned.
void UWeaponComponent::PulseAura(FWeaponSlot& slot, const FWeaponSlotStats& stats)
{
    const UWeaponData* Weapon = slot.weapon;
    if (!Weapon || !enemySubsystem)
    {
        return;
    }
    const FFacePoint P = enemySubsystem->GetPlayerFacePoint();
    const float Radius = Weapon->auraRadius * stats.area;
    PlayFireSound(*Weapon);
    if (UFeedbackSubsystem* Feedback = FindFeedback())
    {
        Feedback->RingAt(P, Weapon->auraRingColor, 0.6f * Radius, Radius, 0.3f, Weapon->auraRingOpacity);
    }
    CollectTargets(P, Radius);
    const float Stun = Weapon->stunDuration > 0.f ? Weapon->stunDuration : DefaultAuraStun;
    for (const int32 Index : scratchTargets)
    {
        enemySubsystem->DamageEnemy(Index, stats.damage, EDamageSource::Weapon);
        // A killed enemy gets neither slow nor stun.
        if (!enemySubsystem->IsEnemyAlive(Index))
        {
            continue;
        }
        // A factor of 1 or more means the weapon does not slow.
        if (Weapon->slowFactor < 1.f)
        {
            enemySubsystem->SlowEnemy(Index, Weapon->slowFactor, Weapon->slowDuration);
        }
        RollStun(*Weapon, Index, Stun, true);
    }
    DamageProps(P, Radius, stats.damage);
}

// Creates the ring the first time it is needed and keeps it in the slot; later calls only adjust
// its scale and turn, so a change of area shows without making a new component.
void UWeaponComponent::UpdateAuraRing(FWeaponSlot& slot, const FWeaponSlotStats& stats)
{
    const UWeaponData* Weapon = slot.weapon;
    if (!Weapon || !Weapon->auraMesh)
    {
        return;
    }
    if (!slot.auraVisual)
    {
        slot.auraVisual = MakeAuraRing(*Weapon);
    }
    UStaticMeshComponent* Ring = slot.auraVisual;
    if (!Ring)
    {
        return;
    }
    // A ring 100 units across at scale 1 spans the radius at this scale.
    const double Scale = 0.02 * Weapon->auraRadius * stats.area;
    // A radius of 150 at area 1 gives scale 3, so a ring 100 across becomes 300 across, twice the
    // radius. The height keeps scale 1.
    const FVector Wanted(Scale, Scale, 1.0);
    // The tolerance leaves the component alone while the size has not really changed.
    if (!Ring->GetRelativeScale3D().Equals(Wanted, 0.01))
    {
        Ring->SetRelativeScale3D(Wanted);
    }
    if (Weapon->auraSpinSpeed != 0.f)
    {
        // The angle comes from world time, not from adding up frames, so it does not depend on how
        // often this runs. The product is kept in double and wrapped to one turn before it is
        // applied.
        const double Yaw = FMath::Fmod(double(Weapon->auraSpinSpeed) * GetWorld()->GetTimeSeconds(), 360.0);
        Ring->SetWorldRotation(FRotator(0.0, Yaw, 0.0));
    }
}

// Starts one chain per projectile at the nearest enemies and returns false, without a sound, when
// none is in range.
bool UWeaponComponent::FireChainLightning(FWeaponSlot& slot, const FWeaponSlotStats& stats)
{
    const UWeaponData* Weapon = slot.weapon;
    if (!Weapon || !enemySubsystem)
    {
        return false;
    }
    const FFacePoint P = enemySubsystem->GetPlayerFacePoint();
    if (!CollectNearestTargets(P, Weapon->range, stats.projectiles))
    {
        return false;
    }
    // The jumps query again, so the start targets are copied out first.
    FTargetList Starts;
    // The fallback of CollectNearestTargets leaves every enemy in range in the list with only the
    // front sorted, so no more than the wanted number may be taken.
    Starts.Append(scratchTargets.GetData(), FMath::Min(stats.projectiles, scratchTargets.Num()));
    PlayFireSound(*Weapon);

    const int32 StatJumps = playerStats ? FMath::FloorToInt(playerStats->GetStat(EPlayerStat::ChainJumps)) : 0;
    // Four sources are added, the statistic rounded down first: 2.9 from the statistic, 1 pierce,
    // no bonus and 3 from the weapon give 2 + 1 + 0 + 3 = 6 jumps. A negative sum still leaves the
    // first hit.
    const int32 Jumps = FMath::Max(0, StatJumps + stats.pierce + bonusChainJumps + Weapon->chainJumps);
    const float JumpRadius = stats.area * Weapon->chainRange;
    // Called once for the whole volley, so a chain does not jump to an enemy that an earlier chain
    // hit. A chain's own start is struck without that check.
    BeginHits();
    for (const int32 Start : Starts)
    {
        RunChain(*Weapon, Start, stats.damage, Jumps, JumpRadius);
    }
    return true;
}

// Picks random enemies in range and strikes the ground where they stand, hurting everything round
// each point. No hit marks are kept, so an enemy inside two overlapping strikes is hurt by both.
bool UWeaponComponent::FireThunderStrike(FWeaponSlot& slot, const FWeaponSlotStats& stats)
{
    const UWeaponData* Weapon = slot.weapon;
    if (!Weapon || !enemySubsystem)
    {
        return false;
    }
    const FFacePoint P = enemySubsystem->GetPlayerFacePoint();
    if (!CollectTargets(P, Weapon->range))
    {
        return false;
    }
    PlayFireSound(*Weapon);
    // The query's order follows the grid; shuffling makes taking the front of the list a random
    // choice without repeats.
    ShuffleTargets();
    // Each strike queries again, so the points are copied out first.
    FPointList Strikes;
    const int32 Count = FMath::Min(stats.projectiles, scratchTargets.Num());
    for (int32 Index = 0; Index < Count; ++Index)
    {
        Strikes.Add(enemySubsystem->GetEnemyFacePoint(scratchTargets[Index]));
    }
    // Keeps a usable strike when the weapon's radius or the area is very small.
    const float Radius = FMath::Max(stats.area * Weapon->explosionRadius, MinStrikeRadius);
    for (const FFacePoint& Strike : Strikes)
    {
        StrikeAt(*Weapon, stats, Strike, Radius);
    }
    if (UFeedbackSubsystem* Feedback = FindFeedback())
    {
        Feedback->AddTrauma(0.12f);
    }
    return true;
}

bool UWeaponComponent::FireEyeLaser(FWeaponSlot& slot, const FWeaponSlotStats& stats)
{
    const UWeaponData* Weapon = slot.weapon;
    if (!Weapon || !enemySubsystem)
    {
        return false;
    }
    const FFacePoint P = enemySubsystem->GetPlayerFacePoint();
    // Length grows with the square root of the area, so area 4 doubles the range, while the width
    // below grows in step with it. The floor of 0.1 keeps the root above zero.
    const float Length = FMath::Sqrt(FMath::Max(stats.area, 0.1f)) * Weapon->range;
    if (!CollectNearestTargets(P, Length, stats.projectiles))
    {
        return false;
    }
    const TArray<FVector2D>& Positions = enemySubsystem->positions;
    // An enemy standing on the hero gives no direction and would cost a beam, so in that case
    // farther enemies must be available as replacements.
    if (scratchTargets.ContainsByPredicate([&](int32 Index) { return UnitOrZero(Positions[Index] - P.position).IsZero(); }))
    {
        // The walk below goes on past the nearest few, so it needs the whole reach.
        CollectTargets(P, Length);
        SortTargetsByDistance(P.position, 0, stats.projectiles);
    }
    // Every beam samples with fresh queries, so the directions are taken first.
    FDirectionList Directions;
    // Stops when each projectile has a direction or the list runs out, so there can be fewer beams
    // than projectiles. Enemies in one line give overlapping beams, each of which hurts on its
    // own.
    for (int32 Index = 0; Index < scratchTargets.Num() && Directions.Num() < stats.projectiles; ++Index)
    {
        // Only the first stats.projectiles entries are in order so far. The rest is sorted here,
        // once, when the walk really gets that far.
        if (Index == stats.projectiles)
        {
            // An enemy on the hero's feet gave no direction: the walk goes on past the nearest few.
            SortTargetsByDistance(P.position, Index, scratchTargets.Num());
        }
        const FVector2D Direction = UnitOrZero(enemySubsystem->positions[scratchTargets[Index]] - P.position);
        if (!Direction.IsZero())
        {
            Directions.Add(Direction);
        }
    }
    // Happens when every enemy in reach stands on the hero; the shot is then not fired and makes
    // no sound.
    if (Directions.IsEmpty())
    {
        return false;
    }
    PlayFireSound(*Weapon);
    const float HalfWidth = FMath::Max(stats.area * Weapon->projectileRadius, MinBeamHalfWidth);
    for (const FVector2D& Direction : Directions)
    {
        FireBeam(*Weapon, stats, Direction, Length, HalfWidth);
    }
    return true;
}

// Slaps the nearest enemies inside the aura radius, one per projectile and at least one, each with
// its own push and word.
bool UWeaponComponent::FireSlap(FWeaponSlot& slot, const FWeaponSlotStats& stats)
{
    FFacePoint P;
    float Reach = 0.f;
    if (!CollectInAuraReach(slot, stats, P, Reach))
    {
        return false;
    }
    const UWeaponData* Weapon = slot.weapon;
    const int32 Count = FMath::Min(FMath::Max(stats.projectiles, 1), scratchTargets.Num());
    // Only the enemies to be slapped need ordering; the rest of the list stays unsorted.
    SortTargetsByDistance(P.position, 0, Count);
    for (int32 Index = 0; Index < Count; ++Index)
    {
        SlapEnemy(*Weapon, stats, scratchTargets[Index]);
    }
    PlayFireSound(*Weapon);
    if (UFeedbackSubsystem* Feedback = FindFeedback())
    {
        Feedback->AddTrauma(0.03f * Count + 0.08f);
    }
    return true;
}

// Aims each cone at the nearest enemy that no earlier cone covers, so cones spread over the crowd
// rather than pile up. All cones are chosen before the first one hits, because the hits push
// enemies about.
bool UWeaponComponent::FireCone(FWeaponSlot& slot, const FWeaponSlotStats& stats)
{
    FFacePoint P;
    float Reach = 0.f;
    if (!CollectInAuraReach(slot, stats, P, Reach))
    {
        return false;
    }
    const UWeaponData* Weapon = slot.weapon;
    SortTargetsByDistance(P.position, 0, scratchTargets.Num());
    // Each target's direction and nearness once, for the aiming and for every cone.
    coneAways.Reset();
    coneFar.Reset();
    for (const int32 Index : scratchTargets)
    {
        const FVector2D Delta = enemySubsystem->positions[Index] - P.position;
        // Both arrays run parallel to scratchTargets and HitCone reads them by the same position,
        // so that list must not be refilled or sorted until the last cone has hit.
        coneAways.Add(UnitOrZero(Delta));
        coneFar.Add(Delta.SizeSquared() > ConeCloseSquared);
    }
    const float HalfAngle = FMath::Max(Weapon->spreadAngle, MinConeAngle) * 0.5f;
    // An opening of 60 degrees gives a half angle of 30 and a cosine of 0.866; a direction lies
    // inside when its dot product with the cone's is at least that.
    const double Cosine = FMath::Cos(FMath::DegreesToRadians(HalfAngle));
    FDirectionList Cones;
    for (int32 Index = 0; Index < scratchTargets.Num() && Cones.Num() < stats.projectiles; ++Index)
    {
        const FVector2D Direction = coneAways[Index];
        const bool bCovered = Cones.ContainsByPredicate([&](const FVector2D& Cone) { return (Direction | Cone) >= Cosine; });
        // An enemy on the hero's feet cannot aim a cone, but any cone aimed at another enemy hits
        // it.
        if (!Direction.IsZero() && !bCovered)
        {
            Cones.Add(Direction);
        }
    }
    UFeedbackSubsystem* Feedback = FindFeedback();
    int32 Hits = 0;
    for (const FVector2D& Cone : Cones)
    {
        Hits += HitCone(*Weapon, stats, Cone, float(Cosine));
        if (Feedback)
        {
            DrawCone(*Feedback, *Weapon, P, Cone, HalfAngle, Reach);
        }
    }
    // Reached with targets in the list only when none of them gave a cone, such as when all stand
    // on the hero.
    if (Cones.IsEmpty())
    {
        return false;
    }
    PlayFireSound(*Weapon);
    if (Feedback)
    {
        Feedback->AddTrauma(0.01f * FMath::Min(Hits, 10) + 0.05f);
    }
    return true;
}

// Hits everything in the radius at once and only then lets the blade turn: the slot's sweep time
// and start angle are set here for UpdateSweep, which does no damage.
bool UWeaponComponent::FireSweep(FWeaponSlot& slot, const FWeaponSlotStats& stats)
{
    FFacePoint P;
    float Radius = 0.f;
    if (!CollectInAuraReach(slot, stats, P, Radius))
    {
        return false;
    }
    const UWeaponData* Weapon = slot.weapon;
    // The first in the query's order, which need not be the nearest. It decides where the blade
    // starts and where the hit sound plays.
    const int32 First = scratchTargets[0];
    const FVector2D Facing = UnitOrZero(enemySubsystem->positions[First] - P.position);
    slot.sweepTime = 0.f;
    // The blade turns fast at first: it has covered the 200 degrees to the first target after a
    // third of the duration, since 1 - (2/3) * (2/3) = 0.556 and 0.556 * 360 = 200.
    slot.sweepStartAngle = float(FMath::RadiansToDegrees(FMath::Atan2(Facing.Y, Facing.X))) - SweepLead;
    const float Stun = Weapon->stunDuration > 0.f ? Weapon->stunDuration : HitStun;
    for (const int32 Index : scratchTargets)
    {
        const FVector2D Away = UnitOrZero(enemySubsystem->positions[Index] - P.position);
        // An enemy on the hero has no direction of its own and is pushed the way the first target
        // lies.
        enemySubsystem->ApplyKnockback(Index, (Away.IsZero() ? Facing : Away) * Weapon->bladeKnockback);
        enemySubsystem->DamageEnemy(Index, stats.damage, EDamageSource::Weapon);
        RollStun(*Weapon, Index, Stun, false);
    }
    const int32 Swept = scratchTargets.Num();
    DamageProps(P, Radius, SweepPropDamage);
    UFeedbackSubsystem* Feedback = FindFeedback();
    if (Feedback)
    {
        Feedback->RingAt(P, Weapon->impactColor, 0.4f * Radius, 1.05f * Radius, 0.25f, 0.6f);
    }
    PlayFireSound(*Weapon);
    if (Feedback)
    {
        Feedback->PlaySoundAtFacePoint(Weapon->hitSound, enemySubsystem->GetEnemyFacePoint(First), EnemyHitHeight, 1.f);
        Feedback->AddTrauma(0.02f * FMath::Min(Swept, 8) + 0.1f);
    }
    return true;
}

// Moves the blade while the slot's sweep time is 0 or more. A negative time means no sweep is
// running, and the blade is then hidden on each call.
void UWeaponComponent::UpdateSweep(FWeaponSlot& slot, const FWeaponSlotStats& stats, float deltaTime)
{
    if (slot.weapon && slot.sweepTime >= 0.f)
    {
        slot.sweepTime += deltaTime;
        const float Progress = FMath::Clamp(slot.sweepTime / FMath::Max(slot.weapon->flyOutDuration, MinSweepDuration), 0.f, 1.f);
        if (Progress < 1.f)
        {
            // A full turn that slows toward its end.
            const float Eased = 1.f - (1.f - Progress) * (1.f - Progress);
            // Halfway through the time the eased progress is 1 - 0.5 * 0.5 = 0.75, so the blade is
            // already 270 degrees past its start.
            PlaceSweepBlade(slot, stats, Eased * 360.f + slot.sweepStartAngle);
            return;
        }
        // Marks the sweep as over and falls through to the hiding below.
        slot.sweepTime = -1.f;
    }
    HideSlotVisuals(slot, 0);
}

// Takes the shorter of the ways to the two edges ahead. From (600, 0) along (0.8, 0.6) on a half
// size of 1000, X allows 400 / 0.8 = 500 and Y about 1667, so a length of 900 becomes 500. A
// component near zero is left out, as it would divide by almost nothing.
float UWeaponComponent::ClipBeamToFace(FVector2D origin, FVector2D direction, float length) const
{
    const double Half = GetCubeHalfSize(FaceHalfSizeWithoutCube);
    double Clipped = length;
    for (int32 Axis = 0; Axis < 2; ++Axis)
    {
        const double Along = direction[Axis];
        if (FMath::Abs(Along) > 1e-4)
        {
            const double Edge = Along > 0.0 ? Half : -Half;
            Clipped = FMath::Min(Clipped, FMath::Max((Edge - origin[Axis]) / Along, 0.0));
        }
    }
    return float(Clipped);
}

// The shared opening of slap, cone and sweep. The two outputs are left as they were when there is
// no weapon or enemy subsystem, so they count only after a true result, or after a false one that
// came from an empty reach.
bool UWeaponComponent::CollectInAuraReach(const FWeaponSlot& slot, const FWeaponSlotStats& stats, FFacePoint& outHero, float& outReach)
{
    if (!slot.weapon || !enemySubsystem)
    {
        return false;
    }
    outHero = enemySubsystem->GetPlayerFacePoint();
    outReach = slot.weapon->auraRadius * stats.area;
    return CollectTargets(outHero, outReach);
}

// Refills the one shared list, so any caller that queries again inside a loop must first copy out
// what it still needs.
bool UWeaponComponent::CollectTargets(const FFacePoint& point, float radius)
{
    scratchTargets.Reset();
    if (enemySubsystem)
    {
        enemySubsystem->QueryEnemiesInRadius(uint8(point.face), point.position, radius, scratchTargets);
    }
    return !scratchTargets.IsEmpty();
}

// Puts the nearest count enemies at the front of scratchTargets, nearest first. The quick walk
// leaves only those in the list; the fallback leaves everything in reach with just the front
// sorted, so callers must limit how far they read.
bool UWeaponComponent::CollectNearestTargets(const FFacePoint& point, float radius, int32 count)
{
    // The walk keeps one enemy more than asked, so with 17 places it can serve at most 16.
    if (!enemySubsystem || uint8(point.face) >= NumCubeSides || count < 1 || count >= MaxNearestKept)
    {
        return CollectTargetsByDistance(point, radius, count);
    }
    // One past the count, so an equal distance at the edge shows.
    const auto Everyone = [](int32) { return false; };
    FNearestWalk Nearest(*enemySubsystem, point, radius, count + 1, std::numeric_limits<double>::infinity(), Everyone, beamProbe);
    // The outward order meets equal distances differently from the query, so its result is used
    // only when every distance is a number and no two kept ones are equal.
    if (!Nearest.RunOutward(MeasureFace(point.face).drift) || !Nearest.IsStrictlyOrdered())
    {
        // Equal distances rank as the sort of the whole list ranks them.
        return CollectTargetsByDistance(point, radius, count);
    }
    scratchTargets.Reset();
    // Drops the extra entry that was kept to reveal a tie.
    scratchTargets.Append(Nearest.slots, FMath::Min(Nearest.kept, count));
    return Nearest.kept > 0;
}

bool UWeaponComponent::CollectTargetsByDistance(const FFacePoint& point, float radius, int32 count)
{
    if (!CollectTargets(point, radius))
    {
        return false;
    }
    SortTargetsByDistance(point.position, 0, count);
    return true;
}

// Orders the nearest count entries from start onward; those before start stay put and those after
// the sorted stretch end up in no particular order. For 40 targets, start 0 and count 3, only the
// first 3 places can be relied on.
void UWeaponComponent::SortTargetsByDistance(FVector2D from, int32 start, int32 count)
{
    const int32 First = FMath::Clamp(start, 0, scratchTargets.Num());
    const int32 Num = scratchTargets.Num() - First;
    const int32 Middle = FMath::Clamp(count, 0, Num);
    // Each distance once: the sort compares the same values in the same steps as on the slots.
    const TArray<FVector2D>& Positions = enemySubsystem->positions;
    sortKeys.Reset();
    bool bNumbers = true;
    for (int32 Index = First; Index < scratchTargets.Num(); ++Index)
    {
        sortKeys.Add({FVector2D::DistSquared(Positions[scratchTargets[Index]], from), scratchTargets[Index]});
        // Distances that are not numbers have no consistent order, so they rule out the quick
        // whole sort.
        bNumbers &= !FMath::IsNaN(sortKeys.Last().distanceSquared);
    }
    FTargetKey* Keys = sortKeys.GetData();
    const auto Nearer = [](const FTargetKey& A, const FTargetKey& B) { return A.distanceSquared < B.distanceSquared; };
    bool bSorted = false;
    if (Middle == Num && Num > 1 && bNumbers)
    {
        // A whole sort: distinct distances have one order, so the quicker sort may run unless two
        // are equal.
        std::sort(Keys, Keys + Num, Nearer);
        bSorted = true;
        for (int32 Index = 1; Index < Num && bSorted; ++Index)
        {
            // After sorting, equal distances are neighbours, so one pass finds any tie.
            bSorted = Keys[Index - 1].distanceSquared < Keys[Index].distanceSquared;
        }
        if (!bSorted)
        {
            // The keys are put back in their original order first, because the way the partial
            // sort ranks equal distances depends on the order it starts from.
            sortKeys.Reset();
            for (int32 Index = First; Index < scratchTargets.Num(); ++Index)
            {
                sortKeys.Add({FVector2D::DistSquared(Positions[scratchTargets[Index]], from), scratchTargets[Index]});
            }
        }
    }
    if (!bSorted)
    {
        // Most modes only walk the nearest few of a large crowd.
        std::partial_sort(Keys, Keys + Middle, Keys + Num, Nearer);
    }
    for (int32 Index = 0; Index < Num; ++Index)
    {
        scratchTargets[First + Index] = Keys[Index].slot;
    }
}

// Walks from the back and swaps each entry with a random one at or before it, itself included, so
// each entry settles once and every order is possible.
void UWeaponComponent::ShuffleTargets()
{
    for (int32 Index = scratchTargets.Num() - 1; Index >= 1; --Index)
    {
        // FRand can return exactly 1.
        const int32 Other = FMath::Min(FMath::FloorToInt(FMath::FRand() * (Index + 1)), Index);
        scratchTargets.Swap(Index, Other);
    }
}

void UWeaponComponent::RollStun(const UWeaponData& weapon, int32 index, float duration, bool bShowText)
{
    // A weapon without a stun chance draws no random number at all.
    if (weapon.stunChance > 0.f && FMath::FRand() < weapon.stunChance)
    {
        enemySubsystem->StunEnemy(index, duration, bShowText);
    }
}

// Strikes the start, then keeps jumping to the nearest enemy not yet hit, each bolt starting where
// the last one ended. The chain ends early when no such enemy is within the jump radius.
void UWeaponComponent::RunChain(const UWeaponData& weapon, int32 start, float damage, int32 jumps, float jumpRadius)
{
    UFeedbackSubsystem* Feedback = FindFeedback();
    float Amount = damage;
    int32 Target = start;
    FFacePoint From = enemySubsystem->GetPlayerFacePoint();
    float FromHeight = weapon.boltStartHeight;
    // The start is hit 0, so 3 jumps make 4 hits.
    for (int32 Hit = 0; Target != INDEX_NONE && Hit <= jumps; ++Hit)
    {
        // Must come before the search for the next target: the enemy just struck is the nearest to
        // itself and would be chosen again.
        MarkHit(Target);
        const FFacePoint At = enemySubsystem->GetEnemyFacePoint(Target);
        if (Feedback)
        {
            Feedback->BoltAt(From, FromHeight, At, BoltHeight, weapon.boltColor, Hit == 0 ? 10.f : 8.f);
            Feedback->BurstAt(At, BoltHeight, EBurstStyle::Spark, weapon.boltColor, 3, 0.8f);
            Feedback->PlaySoundAtFacePoint(weapon.hitSound, At, EnemyHitHeight, 1.f);
        }
        From = At;
        FromHeight = BoltHeight;
        enemySubsystem->DamageEnemy(Target, Amount, EDamageSource::Weapon);
        RollStun(weapon, Target, StrikeStun, false);
        Target = FindNextChainTarget(Target, jumpRadius);
        // The first hit takes full damage and each later one a share of the one before: 40 with a
        // falloff of 0.8 gives 40, 32, 25.6.
        Amount *= weapon.chainDamageFalloff;
    }
}

// Returns the nearest enemy within the radius that is not marked as hit, or INDEX_NONE. The search
// is centred on the enemy just struck and stays on its face.
int32 UWeaponComponent::FindNextChainTarget(int32 from, float radius)
{
    const FFacePoint At = enemySubsystem->GetEnemyFacePoint(from);
    if (uint8(At.face) >= NumCubeSides)
    {
        return INDEX_NONE;
    }
    const auto Skip = [this](int32 Slot) { return WasHit(Slot); };
    // The nearest and the one after it, so a tie shows: a tie goes to the first the query meets.
    FNearestWalk Outward(*enemySubsystem, At, radius, 2, UE_DOUBLE_BIG_NUMBER, Skip, beamProbe);
    if (Outward.RunOutward(MeasureFace(At.face).drift) && Outward.IsStrictlyOrdered())
    {
        // Nothing kept means no unhit enemy in reach, which ends the chain.
        return Outward.kept > 0 ? Outward.slots[0] : INDEX_NONE;
    }
    // Walks again in the query's own order, keeping one, so the first met of several equally near
    // enemies wins. It also serves when a distance was not a number.
    FNearestWalk InOrder(*enemySubsystem, At, radius, 1, UE_DOUBLE_BIG_NUMBER, Skip, beamProbe);
    InOrder.Run();
    return InOrder.kept > 0 ? InOrder.slots[0] : INDEX_NONE;
}

// Measures how far the face's enemies have strayed from the cells they are filed in, plus a bound
// on their radii. The walk over the whole face is costly, so the result is held and reused under
// the conditions below.
const UWeaponComponent::FFaceMeasure& UWeaponComponent::MeasureFace(ECubeSide face)
{
    const int32 Face = int32(face);
    const int32 NumSlots = enemySubsystem->GetEnemySlotCount();
    const int32 LastId = enemySubsystem->GetLastSpawnedId();
    FFaceMeasure& Held = faceMeasures[Face];
    // Without the hold flag each call measures afresh. A changed slot count or a newly spawned
    // enemy also discards the held values, since either can bring in a position or size not yet
    // measured.
    if (bHoldFaceMeasures && Held.numSlots == NumSlots && Held.lastSpawnedId == LastId)
    {
        return Held;
    }
    const FFaceSpatialGrid& Grid = enemySubsystem->grids[Face];
    const int32* Starts = Grid.cellStarts.GetData();
    const int32* Sorted = Grid.items.GetData();
    const FVector2D* Positions = enemySubsystem->positions.GetData();
    const double Infinity = std::numeric_limits<double>::infinity();
    double Farthest = 0.0;
    bool bNumbers = true;
    const double CellSize = Grid.cellSize;
    const double Low = -double(Grid.halfSize);
    const int32 Last = Grid.cellsPerSide - 1;
    for (int32 Row = 0; Row <= Last; ++Row)
    {
        const int32 RowBase = Row * Grid.cellsPerSide;
        // Equal offsets at both ends of the row mean that none of its cells holds an enemy.
        if (Starts[RowBase] == Starts[RowBase + Last + 1])
        {
            continue;
        }
        // The border cells reach past the face.
        const double Bottom = Row == 0 ? -Infinity : Row * CellSize + Low;
        const double Top = Row == Last ? Infinity : (Row + 1) * CellSize + Low;
        for (int32 Column = 0; Column <= Last; ++Column)
        {
            const int32 First = Starts[RowBase + Column];
            const int32 End = Starts[RowBase + Column + 1];
            if (First == End)
            {
                continue;
            }
            const double Left = Column == 0 ? -Infinity : Column * CellSize + Low;
            const double Right = Column == Last ? Infinity : (Column + 1) * CellSize + Low;
            for (int32 Item = First; Item < End; ++Item)
            {
                const int32 Slot = Sorted[Item];
                if (uint32(Slot) >= uint32(NumSlots))
                {
                    continue;
                }
                const FVector2D& Position = Positions[Slot];
                // Inside its own cell an enemy adds no drift, which spares the work below for
                // those that have not crossed an edge.
                if (Position.X >= Left && Position.X <= Right && Position.Y >= Bottom && Position.Y <= Top)
                {
                    continue;
                }
                // How far the position lies beyond the cell on each axis, 0 when within it. In a
                // cell from 200 to 300, an enemy at X 320 is 20 out.
                const double OutX = FMath::Max(FMath::Max(Left - Position.X, Position.X - Right), 0.0);
                const double OutY = FMath::Max(FMath::Max(Bottom - Position.Y, Position.Y - Top), 0.0);
                const double Out = OutX * OutX + OutY * OutY;
                bNumbers &= !FMath::IsNaN(Out);
                // Kept squared through the loop; the root is taken once when the result is stored.
                Farthest = FMath::Max(Farthest, Out);
            }
        }
    }
    // The widest kind at the largest scale: no radius the query weighs is wider.
    float Widest = 0.f;
    float Largest = 0.f;
    bool bSizes = true;
    for (const FEnemyTypeRecord& Record : enemySubsystem->typeRecords)
    {
        bSizes &= Record.radius >= 0.f;
        Widest = FMath::Max(Widest, Record.radius);
    }
    for (const float Scale : enemySubsystem->scales)
    {
        bSizes &= Scale >= 0.f;
        Largest = FMath::Max(Largest, Scale);
    }
    // Infinity stands for unknown. An infinite drift keeps RunOutward from stopping early, which
    // costs time but misses no enemy.
    Held = {bNumbers ? FMath::Sqrt(Farthest) : Infinity, bSizes ? Widest * Largest : std::numeric_limits<float>::infinity(), NumSlots,
            LastId};
    return Held;
}

void UWeaponComponent::FireBeam(const UWeaponData& weapon, const FWeaponSlotStats& stats, FVector2D direction, float length,
                                float halfWidth)
{
    const FFacePoint P = enemySubsystem->GetPlayerFacePoint();
    const float Reach = ClipBeamToFace(P.position, direction, length);
    // Samples lie half a half width apart: a reach of 400 with a half width of 20 gives 40
    // samples, one every 10 units. The cap of 48 widens the spacing of long thin beams, and the
    // minimum of 1 keeps the division by Samples valid.
    const int32 Samples = FMath::Clamp(FMath::CeilToInt(2.f * Reach / halfWidth), 1, MaxBeamSamples);
    UFeedbackSubsystem* Feedback = FindFeedback();
    // Fresh marks for each beam: one beam hurts an enemy once, and a second beam may hurt it
    // again.
    BeginHits();
    // HitBeamInOneWalk returns the first sample it has not dealt with. That is Samples + 1 when it
    // did everything, so the loop does not run, and 0 when it could not start, so each sample is
    // queried here.
    for (int32 Sample = HitBeamInOneWalk(weapon, stats, P, direction, Reach, Samples, halfWidth); Sample <= Samples; ++Sample)
    {
        CollectTargets(FFacePoint(P.face, P.position + direction * (Reach * Sample / Samples)), halfWidth);
        for (const int32 Index : scratchTargets)
        {
            HitBeamTarget(weapon, stats, Index);
        }
    }
    if (!Feedback)
    {
        return;
    }
    // Perpendicular to the beam, for two parallel strands 6 units to either side of its line.
    const FVector2D Side = FVector2D(-direction.Y, direction.X) * BeamSideOffset;
    const FVector2D End = P.position + direction * Reach;
    for (const double Sign : {-1.0, 1.0})
    {
        Feedback->BeamAt(FFacePoint(P.face, P.position + Side * Sign), weapon.boltStartHeight, FFacePoint(P.face, End + Side * Sign),
                         BeamEndHeight, weapon.boltColor, 6.f);
    }
    // One sound for the whole beam, however many enemies it hit.
    if (!hitIds.IsEmpty())
    {
        Feedback->PlaySound(weapon.hitSound, 1.f, false);
    }
}

// Does the work of all sample queries in a single pass over the cells they cover, and hits in the
// order those queries would have. Enemies are first gathered with the earliest sample that takes
// them, then sorted by sample, then hit. samples must not exceed MaxBeamSamples. Returns the first
// sample left for the caller.
int32 UWeaponComponent::HitBeamInOneWalk(const UWeaponData& weapon, const FWeaponSlotStats& stats, const FFacePoint& origin,
                                         FVector2D direction, float reach, int32 samples, float halfWidth)
{
    const uint8 Face = uint8(origin.face);
    // The direction must have unit length, because the dot and cross products below are read as
    // distances. A reach of 0 would make Step a zero divisor.
    if (Face >= NumCubeSides || !FMath::IsNearlyEqual(direction.SizeSquared(), 1.0, 1e-6) || !(reach > 0.f))
    {
        return 0;
    }
    const FFaceSpatialGrid& Grid = enemySubsystem->grids[Face];
    if (Grid.cellsPerSide < 1)
    {
        return 0;
    }
    // Each sample query's point and cells, as it would compute them.
    const float StartReach = enemySubsystem->maxEnemyRadius;
    const float WalkHalf = halfWidth + StartReach;
    FVector2D Points[MaxBeamSamples + 1];
    // For each sample its first and last column, then its first and last row.
    int32 Cells[MaxBeamSamples + 1][4];
    int32 FirstRow = Grid.cellsPerSide;
    int32 LastRow = -1;
    for (int32 Sample = 0; Sample <= samples; ++Sample)
    {
        // The same arithmetic as in FireBeam's loop, so both ways round to the same point and
        // accept the same enemies.
        Points[Sample] = origin.position + direction * (reach * Sample / samples);
        Cells[Sample][0] = Grid.CellIndex(Points[Sample].X - WalkHalf);
        Cells[Sample][1] = Grid.CellIndex(Points[Sample].X + WalkHalf);
        Cells[Sample][2] = Grid.CellIndex(Points[Sample].Y - WalkHalf);
        Cells[Sample][3] = Grid.CellIndex(Points[Sample].Y + WalkHalf);
        FirstRow = FMath::Min(FirstRow, Cells[Sample][2]);
        LastRow = FMath::Max(LastRow, Cells[Sample][3]);
    }
    // Every enemy of those cells, in walk order, with the first sample whose query takes it.
    beamKeys.Reset();
    beamSlots.Reset();
    const int32* Starts = Grid.cellStarts.GetData();
    const int32* Sorted = Grid.items.GetData();
    const double Step = double(reach) / samples;
    for (int32 Row = FirstRow; Row <= LastRow; ++Row)
    {
        // The span of columns that any sample crossing this row walks. It can include cells that a
        // given sample does not, which is checked per sample further down.
        int32 FirstColumn = Grid.cellsPerSide;
        int32 LastColumn = -1;
        for (int32 Sample = 0; Sample <= samples; ++Sample)
        {
            if (Cells[Sample][2] <= Row && Row <= Cells[Sample][3])
            {
                FirstColumn = FMath::Min(FirstColumn, Cells[Sample][0]);
                LastColumn = FMath::Max(LastColumn, Cells[Sample][1]);
            }
        }
        for (int32 Column = FirstColumn; Column <= LastColumn; ++Column)
        {
            const int32 Cell = Row * Grid.cellsPerSide + Column;
            for (int32 Item = Starts[Cell]; Item < Starts[Cell + 1]; ++Item)
            {
                const int32 Slot = Sorted[Item];
                if (!enemySubsystem->IsEnemyAlive(Slot))
                {
                    continue;
                }
                // A bound on the samples that can take it, a unit wider than its reach.
                const FVector2D Offset = enemySubsystem->positions[Slot] - origin.position;
                // The spare unit lets the quick test below reject only enemies that are clearly
                // out of reach; the query's own test still decides.
                const double Bound = double(enemySubsystem->GetEnemyRadius(Slot) + halfWidth) + 1.0;
                const double Along = Offset | direction;
                // The cross product is the distance from the beam's line and the dot product the
                // distance along it, so this drops enemies beside, behind or beyond the beam.
                if (FMath::Abs(Offset ^ direction) > Bound || Along < -Bound || Along > reach + Bound)
                {
                    continue;
                }
                // One sample is added at each end for rounding. With Along 100, Bound 31 and Step
                // 10, samples 5 to 15 are tried rather than the whole beam.
                const int32 FirstSample = FMath::Max(0, FMath::FloorToInt((Along - Bound) / Step) - 1);
                const int32 LastSample = FMath::Min(samples, FMath::CeilToInt((Along + Bound) / Step) + 1);
                for (int32 Sample = FirstSample; Sample <= LastSample; ++Sample)
                {
                    const int32* Walked = Cells[Sample];
                    // The real query of this sample would not have looked in this cell, so it
                    // could not have taken the enemy, however near.
                    if (Column < Walked[0] || Column > Walked[1] || Row < Walked[2] || Row > Walked[3])
                    {
                        continue;
                    }
                    beamProbe.Reset();
                    UEnemySubsystem::Collect{*enemySubsystem, origin.face, halfWidth, Points[Sample], beamProbe}(Slot);
                    if (!beamProbe.IsEmpty())
                    {
                        // The sample fills the high 32 bits and the position in beamSlots the low
                        // ones, so sorting the plain numbers orders by sample first and by walk
                        // order within a sample.
                        beamKeys.Add((int64(Sample) << 32) | int64(beamSlots.Num()));
                        beamSlots.Add(Slot);
                        // The first sample to take the enemy is enough, as HitBeamTarget would
                        // refuse it at later ones.
                        break;
                    }
                }
            }
        }
    }
    // The slot order of the keys is the walk's, which is every sample query's own order.
    std::sort(beamKeys.GetData(), beamKeys.GetData() + beamKeys.Num());
    for (int32 Key = 0; Key < beamKeys.Num(); ++Key)
    {
        const int32 Sample = int32(beamKeys[Key] >> 32);
        // A kind registered by a hit widens the later queries' cells: those go one by one.
        if (Key > 0 && enemySubsystem->maxEnemyRadius != StartReach && Sample != int32(beamKeys[Key - 1] >> 32))
        {
            // The previous sample's group is complete, so the caller carries on with the sample
            // after it, using the wider cells.
            return int32(beamKeys[Key - 1] >> 32) + 1;
        }
        HitBeamTarget(weapon, stats, beamSlots[int32(beamKeys[Key] & 0xffffffff)]);
    }
    // The loop above only notices a wider radius when a new group begins, so a change made by the
    // last group is caught here.
    if (!beamKeys.IsEmpty() && enemySubsystem->maxEnemyRadius != StartReach)
    {
        return int32(beamKeys.Last() >> 32) + 1;
    }
    return samples + 1;
}

void UWeaponComponent::HitBeamTarget(const UWeaponData& weapon, const FWeaponSlotStats& stats, int32 index)
{
    // Both tests are made at the moment of the hit: the enemy may have died since it was gathered,
    // or have been taken by an earlier sample.
    if (!enemySubsystem->IsEnemyAlive(index) || WasHit(index))
    {
        return;
    }
    // Marked before the damage, so its id is read before a death can affect the slot.
    MarkHit(index);
    enemySubsystem->DamageEnemy(index, stats.damage, EDamageSource::Weapon);
    UFeedbackSubsystem* Feedback = FindFeedback();
    // The list already holds this enemy, so the first three hit by a beam get sparks and the rest
    // of a crowd does not.
    if (Feedback && hitIds.Num() <= BeamBurstHits)
    {
        Feedback->BurstAt(enemySubsystem->GetEnemyFacePoint(index), BoltHeight, EBurstStyle::Spark, weapon.boltColor, 2, 0.7f);
    }
}

// The random offset moves only the upper end of the bolt. Damage to enemies and props is centred
// on the point itself, with the same radius for both.
void UWeaponComponent::StrikeAt(const UWeaponData& weapon, const FWeaponSlotStats& stats, const FFacePoint& point, float radius)
{
    if (UFeedbackSubsystem* Feedback = FindFeedback())
    {
        // X is drawn before Y.
        const float ScatterX = FMath::FRandRange(-StrikeScatter, StrikeScatter);
        const float ScatterY = FMath::FRandRange(-StrikeScatter, StrikeScatter);
        const FFacePoint Sky(point.face, point.position + FVector2D(ScatterX, ScatterY));
        Feedback->BoltAt(Sky, StrikeSkyHeight, point, 0.f, weapon.boltColor, 16.f);
        Feedback->RingAt(point, weapon.boltColor, 0.3f * radius, 1.1f * radius, 0.25f, 0.8f);
        Feedback->BurstAt(point, 20.f, EBurstStyle::Spark, weapon.boltColor, 8, 1.4f);
        Feedback->PlaySoundAtFacePoint(weapon.hitSound, point, EnemyHitHeight, 1.f);
    }
    CollectTargets(point, radius);
    for (const int32 Index : scratchTargets)
    {
        if (enemySubsystem->IsEnemyAlive(Index))
        {
            enemySubsystem->DamageEnemy(Index, stats.damage, EDamageSource::Weapon);
            RollStun(weapon, Index, StrikeStun, false);
        }
    }
    DamageProps(point, radius, stats.damage);
}

void UWeaponComponent::SlapEnemy(const UWeaponData& weapon, const FWeaponSlotStats& stats, int32 index)
{
    const FFacePoint P = enemySubsystem->GetPlayerFacePoint();
    const FFacePoint At = enemySubsystem->GetEnemyFacePoint(index);
    const FVector2D Delta = At.position - P.position;
    // An enemy exactly on the hero is pushed along +X, so the slap still moves it.
    const FVector2D Push = Delta.IsNearlyZero(1e-4) ? FVector2D(1.0, 0.0) : Delta.GetSafeNormal();
    UFeedbackSubsystem* Feedback = FindFeedback();
    if (Feedback)
    {
        Feedback->BurstAt(At, 70.f, EBurstStyle::Spark, SlapColour, 8, 1.2f);
        Feedback->RingAt(At, SlapColour, 20.f, 140.f, 0.18f, 0.8f);
    }
    // Drawn even when there is no feedback to show it, so the stun roll below gets the same random
    // number either way.
    const int32 Word = FMath::FloorToInt(FMath::FRand() * 3.f);
    if (Feedback)
    {
        Feedback->ShowTextAtFacePoint(At, SlapWordHeight, SlapWord(Word), EFeedbackTextStyle::Word);
        Feedback->PlaySoundAtFacePoint(weapon.hitSound, At, EnemyHitHeight, 1.f);
    }
    // The push is given before the damage, while the enemy is still alive to take it.
    enemySubsystem->ApplyKnockback(index, Push * weapon.bladeKnockback);
    enemySubsystem->DamageEnemy(index, stats.damage, EDamageSource::Weapon);
    if (enemySubsystem->IsEnemyAlive(index))
    {
        RollStun(weapon, index, HitStun, false);
    }
}

int32 UWeaponComponent::HitCone(const UWeaponData& weapon, const FWeaponSlotStats& stats, FVector2D direction, float cosine)
{
    int32 Hits = 0;
    for (int32 Target = 0; Target < scratchTargets.Num(); ++Target)
    {
        const int32 Index = scratchTargets[Target];
        const FVector2D Away = coneAways[Target];
        // Skipped only when it is both outside the angle and beyond the close range. An enemy on
        // the hero has a zero direction, which fails the angle, but it is close and so is hit.
        if ((Away | direction) < cosine && coneFar[Target])
        {
            continue;
        }
        // An enemy inside two cones is pushed and hit twice.
        enemySubsystem->ApplyKnockback(Index, (Away.IsZero() ? direction : Away) * weapon.bladeKnockback);
        enemySubsystem->DamageEnemy(Index, stats.damage, EDamageSource::Weapon);
        if (enemySubsystem->IsEnemyAlive(Index))
        {
            RollStun(weapon, Index, HitStun, false);
        }
        // An enemy inside two cones counts once for each, which is what the trauma in FireCone
        // adds up.
        ++Hits;
    }
    return Hits;
}

// Only places the visual: the blade sits halfway out along the angle and points outward. The
// slot's weapon must be set, as UpdateSweep has checked.
void UWeaponComponent::PlaceSweepBlade(FWeaponSlot& slot, const FWeaponSlotStats& stats, float angle)
{
    const UWeaponData* Weapon = slot.weapon;
    const ACubeWorld* Cube = enemySubsystem ? enemySubsystem->GetCubeWorld() : nullptr;
    UStaticMeshComponent* Blade = GetEffectVisual(slot, 0, Weapon->bladeMesh, true);
    if (!Cube || !Blade)
    {
        return;
    }
    const FFacePoint P = enemySubsystem->GetPlayerFacePoint();
    const FVector2D Around(FMath::Cos(FMath::DegreesToRadians(angle)), FMath::Sin(FMath::DegreesToRadians(angle)));
    const float Radius = Weapon->auraRadius * stats.area;
    const FVector Location =
        Cube->FacePointToWorld(FFacePoint(P.face, P.position + Around * (Radius * 0.5f))) + FVector(0.0, 0.0, Weapon->bladeHeight);
    // The angle is measured on the face, so it is turned into a world direction before the yaw is
    // taken from it.
    const FVector Heading = Cube->FaceDirectionToWorld(P.face, Around);
    Blade->SetWorldLocationAndRotation(Location, FRotator(0.0, FMath::RadiansToDegrees(FMath::Atan2(Heading.Y, Heading.X)), 20.0));
    Blade->SetWorldScale3D(FVector(Weapon->bladeScale * stats.area));
    if (UFeedbackSubsystem* Feedback = FindFeedback())
    {
        Feedback->BurstAt(FFacePoint(P.face, P.position + Around * (0.45f * Radius)), Weapon->bladeHeight, EBurstStyle::Confetti,
                          Weapon->impactColor, 1, 0.5f);
    }
}

// Builds the ring on the owning actor, or returns null without one; UpdateAuraRing then tries
// again on its next call.
UStaticMeshComponent* UWeaponComponent::MakeAuraRing(const UWeaponData& weapon)
{
    AActor* Owner = GetOwner();
    if (!Owner)
    {
        return nullptr;
    }
    UStaticMeshComponent* Ring = NewObject<UStaticMeshComponent>(Owner);
    Ring->SetStaticMesh(weapon.auraMesh);
    if (weapon.auraMaterial)
    {
        Ring->SetMaterial(0, weapon.auraMaterial);
    }
    Ring->SetCollisionEnabled(ECollisionEnabled::NoCollision);
    Ring->SetCastShadow(false);
    EnsureCosmeticComponent(Ring);
    // The ring follows the hero's position but not its turning, so the spin set in UpdateAuraRing
    // is the only rotation seen.
    Ring->SetUsingAbsoluteRotation(true);
    const ACharacter* Character = Cast<ACharacter>(Owner);
    const UCapsuleComponent* Capsule = Character ? Character->GetCapsuleComponent() : nullptr;
    const float HalfHeight = Capsule ? Capsule->GetScaledCapsuleHalfHeight() : 0.f;
    if (USceneComponent* Root = Owner->GetRootComponent())
    {
        Ring->AttachToComponent(Root, FAttachmentTransformRules::KeepRelativeTransform);
    }
    // The offset is measured from the root. With a capsule half height of 88 it is 26 - 88 = -62,
    // which is 26 above the feet when the root is the capsule's centre. Without a capsule the lift
    // is taken from the root itself.
    Ring->SetRelativeLocation(FVector(0.0, 0.0, AuraRingLift - HalfHeight));
    // Registered last, when mesh, material, attachment and position are already set.
    Ring->RegisterComponent();
    return Ring;
}

// Sketches the cone with 12 bursts, three across at four distances. For a half angle of 30 and a
// reach of 400 they lie at -21, 0 and 21 degrees, at 100, 200, 300 and 400 units, growing stronger
// outward.
void UWeaponComponent::DrawCone(UFeedbackSubsystem& feedback, const UWeaponData& weapon, const FFacePoint& origin, FVector2D direction,
                                float halfAngle, float reach) const
{
    const double Heading = FMath::Atan2(direction.Y, direction.X);
    for (int32 Step = 1; Step <= 4; ++Step)
    {
        for (const float Spread : {-0.7f, 0.f, 0.7f})
        {
            const double Angle = Heading + FMath::DegreesToRadians(double(Spread * halfAngle));
            const FVector2D Along(FMath::Cos(Angle), FMath::Sin(Angle));
            feedback.BurstAt(FFacePoint(origin.face, origin.position + Along * (Step * reach / 4.f)), 50.f, EBurstStyle::Confetti,
                             weapon.impactColor, 2, 0.2f * Step + 0.8f);
        }
    }
    feedback.RingAt(FFacePoint(origin.face, origin.position + direction * 70.0), weapon.impactColor, 20.f, 110.f, 0.2f, 0.7f);
}

void UWeaponComponent::DamageProps(const FFacePoint& point, float radius, float damage) const
{
    // Without a prop subsystem there is nothing to break and the call does nothing.
    if (UPropSubsystem* Props = UWorld::GetSubsystem<UPropSubsystem>(GetWorld()))
    {
        Props->DamagePropsInRadius(point.face, point.position, radius, damage);
    }
}

// Starts a new set of hits. A slot counts as hit when its mark equals the current stamp, so
// raising the stamp forgets all earlier hits without touching the array.
void UWeaponComponent::BeginHits()
{
    hitIds.Reset();
    if (hitMarks.Num() < UEnemySubsystem::MaxEnemies)
    {
        hitMarks.SetNumZeroed(UEnemySubsystem::MaxEnemies);
    }
    // Stamp 0 is never used for hits, because untouched marks are zero and would all read as hit.
    if (++hitStamp == 0)
    {
        // Wrapped round: no slot may keep an old stamp that now reads as this one.
        for (uint32& Mark : hitMarks)
        {
            Mark = 0;
        }
        hitStamp = 1;
    }
}

void UWeaponComponent::MarkHit(int32 index)
{
    // A slot past the end grows the array; the new marks are zero and so read as not hit.
    if (!hitMarks.IsValidIndex(index))
    {
        hitMarks.SetNumZeroed(index + 1);
    }
    hitMarks[index] = hitStamp;
    hitIds.Add(enemySubsystem->GetEnemyId(index));
}

UFeedbackSubsystem* UWeaponComponent::FindFeedback() const
{
    return UWorld::GetSubsystem<UFeedbackSubsystem>(GetWorld());
}

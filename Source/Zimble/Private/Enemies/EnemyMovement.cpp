// The enemy tick's stages between the player cache and contact damage: the far-face time budget,
// the player as seen from every face, status timers, and the movement of every kind with
// separation, knockback and wrapping across cube edges.
#include "Cube/CubeWorld.h"
#include "Cube/PropSubsystem.h"
#include "Enemies/EnemyRules.h"
#include "Enemies/EnemySubsystem.h"
#include "Feedback/FeedbackSubsystem.h"

using namespace EnemyRules;

namespace
{
// Boss danger is recomputed once every this many frames.
constexpr int32 DangerPeriod = 6;
// Equals DangerNear + DangerSpan, the distance at which danger reaches 0, so a search that finds
// no boss yields no danger. Change the three together.
constexpr float NoBossDistance = 4200.f;
constexpr float DangerNear = 1200.f;
constexpr float DangerSpan = 3000.f;
// Faces neither under nor beside the player move every this many frames.
constexpr int32 FarFaceDivisor = 4;
// A long hitch slows enemies instead of teleporting them.
constexpr float MaxFaceStep = 0.1f;

constexpr float HasteSpeed = 1.4f;
constexpr float FastSpeed = 1.5f;
constexpr float EnragedSpeed = 1.35f;
constexpr float BurrowedSpeed = 1.3f;
constexpr float EnragedInterval = 0.6f;
constexpr float RegenerationShare = 0.03f;

constexpr float FollowerGap = 1.7f;
constexpr float FollowerSpeed = 1.35f;
constexpr float FlankMinDistance = 350.f;
constexpr float FlankShare = 0.8f;
constexpr float FlankReach = 1000.f;
constexpr float RangedHoldShare = 0.7f;
constexpr float RepelFlee = 1300.f;
constexpr float RepelWait = 1700.f;
constexpr float SummonGap = 40.f;
constexpr float KnockbackDecay = 9.f;
constexpr float SeparationWeight = 8.f;
constexpr float RushSeparationWeight = 2.f;
// A spinning enemy pushed out of a prop by more than this bounces off it.
constexpr double SpinBouncePush = 1.0;
// How far ahead a wrapped velocity and rush direction are sampled.
constexpr double VelocityProbeTime = 0.05;
constexpr double DirectionProbe = 5.0;

FVector2D UnitOrZero(const FVector2D& Vector, double MinLengthSquared)
{
    const double LengthSquared = Vector.SizeSquared();
    // The strict comparison means a minimum of 0 still rejects the zero vector, so there is no
    // division by zero.
    return LengthSquared > MinLengthSquared ? Vector / FMath::Sqrt(LengthSquared) : FVector2D::ZeroVector;
}
} // namespace

// ---------------------------------------------------------------------------------------------
// Frame stages
// ---------------------------------------------------------------------------------------------

void UEnemySubsystem::UpdateDangerLevel()
{
    if (frameCounter % DangerPeriod != 0 || bossesAlive <= 0 || !feedbackSubsystem || !bHasPlayer)
    {
        return;
    }
    feedbackSubsystem->SetDangerLevel(ComputeBossDanger());
}

// Measures the straight line between the points in the cube's own space, not the walk over its
// surface. Danger is 1 up to 1200 units and 0 from 4200; a boss 2700 units away gives 0.5.
float UEnemySubsystem::ComputeBossDanger() const
{
    const float Half = cubeWorld->GetHalfSize();
    const FVector Player = ACubeWorld::FacePointToLocal(playerFacePoint, Half);
    float Nearest = NoBossDistance;
    for (int32 Slot = 0; Slot < healths.Num(); ++Slot)
    {
        if (healths[Slot] > 0.f && typeRecords[typeIndices[Slot]].bIsBoss)
        {
            const FVector Boss = ACubeWorld::FacePointToLocal(GetEnemyFacePoint(Slot), Half);
            Nearest = FMath::Min(Nearest, float(FVector::Distance(Player, Boss)));
        }
    }
    return 1.f - FMath::Clamp((Nearest - DangerNear) / DangerSpan, 0.f, 1.f);
}

// Banks the frame time for each face and pays it out when the face is due. A step of 0 tells
// SimulateFaces to skip the face this frame. Without a player no face counts as far, so all of
// them step every frame.
void UEnemySubsystem::ScheduleFaceSteps(float deltaTime)
{
    for (int32 Face = 0; Face < NumCubeSides; ++Face)
    {
        faceTimeAccum[Face] += deltaTime;
        faceTimeStep[Face] = 0.f;
        const ECubeSide Side = ECubeSide(Face);
        const bool bFar = bHasPlayer && Side != playerFacePoint.face && !ACubeWorld::AreFacesAdjacent(Side, playerFacePoint.face);
        const int32 Divisor = bFar ? FarFaceDivisor : 1;
        // A divisor of 1 is due on each frame. Face 2, when far, is due on frames 2, 6, 10 and so
        // on, and then receives the time of four frames at once.
        if ((frameCounter + Face) % Divisor == 0)
        {
            faceTimeStep[Face] = FMath::Min(faceTimeAccum[Face], MaxFaceStep);
            // The whole bank is emptied even when the step was capped: after 0.25 seconds the face
            // moves by 0.1 and the rest is dropped, not caught up later.
            faceTimeAccum[Face] = 0.f;
            faceDirty[Face] = true;
        }
    }
}

// Expresses the player in each face's own axes, so that FindTarget can compare flat positions. The
// player's face and its neighbours get one point, the opposite face one per route. Without a
// player the counts stay 0, and FindTarget then reports no target.
void UEnemySubsystem::BuildFaceTargets()
{
    for (FFaceTargets& Targets : faceTargets)
    {
        Targets.count = 0;
    }
    if (!bHasPlayer)
    {
        return;
    }
    const float Half = cubeWorld->GetHalfSize();
    const ECubeSide PlayerFace = playerFacePoint.face;
    const FVector Player = ACubeWorld::FacePointToLocal(playerFacePoint, Half);
    for (int32 Face = 0; Face < NumCubeSides; ++Face)
    {
        const ECubeSide Side = ECubeSide(Face);
        FFaceTargets& Targets = faceTargets[Face];
        if (Side == PlayerFace)
        {
            Targets.points[Targets.count++] = playerFacePoint.position;
        }
        else if (ACubeWorld::AreFacesAdjacent(Side, PlayerFace))
        {
            // The player's point is carried over into the neighbour's plane, so an enemy heading
            // straight for it walks towards the shared edge.
            const FVector Folded = ACubeWorld::TransformBetweenFaces(Player, PlayerFace, Side, Half);
            Targets.points[Targets.count++] = ACubeWorld::DecomposeFacePoint(Side, Folded).position;
        }
        else
        {
            // The opposite face: the player reached over each of the four faces between.
            for (int32 Between = 0; Between < NumCubeSides; ++Between)
            {
                const ECubeSide Middle = ECubeSide(Between);
                // Only faces touching both ends qualify, which leaves four routes; points must
                // have room for four entries.
                if (!ACubeWorld::AreFacesAdjacent(Middle, PlayerFace) || !ACubeWorld::AreFacesAdjacent(Middle, Side))
                {
                    continue;
                }
                const FVector OnMiddle = ACubeWorld::TransformBetweenFaces(Player, PlayerFace, Middle, Half);
                const FVector Folded = ACubeWorld::TransformBetweenFaces(OnMiddle, Middle, Side, Half);
                Targets.points[Targets.count++] = ACubeWorld::DecomposeFacePoint(Side, Folded).position;
            }
        }
    }
}

void UEnemySubsystem::UpdateStatusTimers(float deltaTime)
{
    // The count is read again on each pass because burn damage can kill, and a kill can add
    // enemies to the arrays.
    for (int32 Slot = 0; Slot < healths.Num(); ++Slot)
    {
        if (healths[Slot] > 0.f)
        {
            TickStatus(Slot, deltaTime);
        }
    }
}

// Returns false once the enemy has died or been despawned, after which its slot must not be
// touched. It runs on the caller's frame time rather than on faceTimeStep, so status effects do
// not wait for a far face's turn.
FORCEINLINE bool UEnemySubsystem::TickStatus(int32 slot, float deltaTime)
{
    ages[slot] += deltaTime;
    hasteTimers[slot] = FMath::Max(hasteTimers[slot] - deltaTime, 0.f);
    stunTimers[slot] = FMath::Max(stunTimers[slot] - deltaTime, 0.f);
    if (slowTimers[slot] > 0.f)
    {
        slowTimers[slot] = FMath::Max(slowTimers[slot] - deltaTime, 0.f);
        // Resetting the factor together with the timer leaves no old slow behind.
        if (slowTimers[slot] <= 0.f)
        {
            slowFactors[slot] = 1.f;
        }
    }
    if (burnTimers[slot] > 0.f)
    {
        // One tick per half second of burn crossed in this step; compared within the step, so a
        // weapon refreshing the burn never adds a tick.
        const int32 Before = FMath::CeilToInt(2.f * burnTimers[slot]);
        burnTimers[slot] = FMath::Max(burnTimers[slot] - deltaTime, 0.f);
        const int32 After = FMath::CeilToInt(2.f * burnTimers[slot]);
        // With 1.2 seconds of burn left and a step of 0.3, the count goes from ceil(2.4) = 3 to
        // ceil(1.8) = 2, which is one tick. Each tick deals half of burnDamages, as it stands for
        // half a second. A long step can deal several, so the loop stops as soon as the enemy
        // dies.
        for (int32 Tick = Before - After; Tick > 0; --Tick)
        {
            if (DamageEnemy(slot, burnDamages[slot] * 0.5f, EDamageSource::Weapon) || healths[slot] <= 0.f)
            {
                return false;
            }
        }
    }
    const FEnemyTypeRecord& Record = typeRecords[typeIndices[slot]];
    if (Record.lifetime > 0.f && ages[slot] >= Record.lifetime)
    {
        DespawnEnemy(slot);
        return false;
    }
    if (affixes[slot] & AffixRegenerating)
    {
        // Restores 3 % of maximum health per second, up to the maximum. It comes after the burn,
        // so an enemy the burn has killed is not healed back.
        healths[slot] = FMath::Min(healths[slot] + maxHealths[slot] * RegenerationShare * deltaTime, maxHealths[slot]);
    }
    // The affix bit set by Enrage makes this happen once. The age also counts the arrival, but a
    // boss that is still dropping in waits until it has landed.
    if (Record.bIsBoss && Record.enrageTime > 0.f && !(affixes[slot] & AffixEnraged) && appearTimers[slot] <= 0.f &&
        ages[slot] >= Record.enrageTime)
    {
        Enrage(slot, Record);
    }
    return true;
}

void UEnemySubsystem::Enrage(int32 slot, const FEnemyTypeRecord& record)
{
    // This bit is the whole rule change: SpeedOf, the attack interval in SimulateEnemy and the
    // glow all read it. What follows is only show, so a missing feedback subsystem still leaves
    // the boss enraged.
    affixes[slot] |= AffixEnraged;
    MarkFaceDirty(faces[slot]);
    if (!feedbackSubsystem)
    {
        return;
    }
    const FFacePoint Point = GetEnemyFacePoint(slot);
    // Text, ring, burst and shake are kept for the top face, while the sound below plays for any
    // face.
    if (IsOnTopFace(Point.face))
    {
        static const FText EnragedWord = NSLOCTEXT("ZimbleEnemies", "Enraged", "ENRAGÉ !");
        feedbackSubsystem->ShowTextAtFacePoint(Point, record.heightOffset + 300.f, EnragedWord, EFeedbackTextStyle::Shout);
        const FLinearColor EnrageRed(1.f, 0.08f, 0.04f, 1.f);
        feedbackSubsystem->RingAt(Point, EnrageRed, 60.f, 800.f, 0.6f, 0.9f);
        feedbackSubsystem->BurstAt(Point, record.heightOffset + 100.f, EBurstStyle::Spark, EnrageRed, 20, 2.f);
        feedbackSubsystem->AddTrauma(0.4f);
    }
    static const FName EnrageCue(TEXT("Enemy.Enrage"));
    feedbackSubsystem->PlaySoundAtFacePoint(EnrageCue, Point, 100.f, 1.f);
}

void UEnemySubsystem::SimulateFaces()
{
    // Emptied even when there are no followers, so that no slot from an earlier frame can be
    // looked up. Followers remember their leader by id, and only living enemies are entered, so a
    // missing id means the leader is gone.
    chainIndexById.Reset();
    if (followerCount > 0)
    {
        for (int32 Slot = 0; Slot < healths.Num(); ++Slot)
        {
            if (healths[Slot] > 0.f)
            {
                chainIndexById.Add(ids[Slot], Slot);
            }
        }
    }
    for (int32 Face = 0; Face < NumCubeSides; ++Face)
    {
        const float Step = faceTimeStep[Face];
        if (Step <= 0.f)
        {
            continue;
        }
        // Indices, not a range: spawns and kills during the walk grow the enemy arrays.
        const TArray<int32>& List = faceEnemyLists[Face];
        // WrapAcrossEdge changes an enemy's face but does not itself edit these lists, so an enemy
        // that crosses an edge is not stepped a second time on its new face.
        for (int32 Entry = 0; Entry < List.Num(); ++Entry)
        {
            const int32 Slot = List[Entry];
            // An enemy on the list may have been killed by one stepped before it.
            if (healths[Slot] > 0.f)
            {
                SimulateEnemy(Slot, ECubeSide(Face), Step);
            }
        }
    }
}

void UEnemySubsystem::FirePendingBlasts(float deltaTime)
{
    static const FLinearColor BlastOrange(1.f, 0.5f, 0.1f, 1.f);
    // Walking backwards makes the swap removal harmless: the entry moved into Index has already
    // been counted down. A blast queued at the end during this walk waits for the next call.
    for (int32 Index = pendingBlasts.Num() - 1; Index >= 0; --Index)
    {
        pendingBlasts[Index].timer -= deltaTime;
        if (pendingBlasts[Index].timer > 0.f)
        {
            continue;
        }
        // A kill inside the blast may queue another one.
        const FEnemyBlast Blast = pendingBlasts[Index];
        // The entry is copied and removed before BlastAt runs, because a blast queued from inside
        // it could move the array's memory.
        pendingBlasts.RemoveAtSwap(Index, 1, EAllowShrinking::No);
        BlastAt(Blast.point, Blast.radius, Blast.damage, 3.f * Blast.damage, BlastOrange);
    }
}

// ---------------------------------------------------------------------------------------------
// One enemy's step
// ---------------------------------------------------------------------------------------------

void UEnemySubsystem::SimulateEnemy(int32 slot, ECubeSide face, float step)
{
    // An arriving enemy neither moves nor acts. After that an ability may take over the movement,
    // otherwise the enemy chases; repulsion overrides the chase, and separation, knockback, props
    // and edges are applied last.
    if (AdvanceArrival(slot, step))
    {
        return;
    }
    const FEnemyTypeRecord& Record = typeRecords[typeIndices[slot]];
    const float Speed = SpeedOf(slot, Record);

    FAbilityStep Context;
    Context.slot = slot;
    Context.step = step;
    Context.bOnPlayerFace = bHasPlayer && playerFacePoint.face == face;
    // Scales the attack and summon intervals, so an enraged enemy with an interval of 2 seconds
    // acts every 1.2.
    Context.interval = (affixes[slot] & AffixEnraged) ? EnragedInterval : 1.f;
    Context.bVisible = feedbackSubsystem && IsOnTopFace(face);
    FVector2D TargetPoint = FVector2D::ZeroVector;
    // Also fills the distance and direction in Context, which the ability, chase and summon code
    // below rely on.
    const bool bHasTarget = FindTarget(face, positions[slot], TargetPoint, Context.distance, Context.direction);
    const bool bRepelled = repelStrength > 0.f && bHasTarget;
    const bool bStunned = stunTimers[slot] > 0.f;

    FVector2D AbilityVelocity = FVector2D::ZeroVector;
    bool bDriven = false;
    // A stunned or repelled enemy skips UpdateAbility altogether, so that call does not advance
    // its ability meanwhile.
    if (!bStunned && !bRepelled && Record.ability != EEnemyAbility::None && bHasTarget)
    {
        bDriven = UpdateAbility(Context, AbilityVelocity);
        // An ability can end its own enemy's life, and a dead slot must not go on to move.
        if (healths[slot] <= 0.f)
        {
            return;
        }
    }

    FVector2D Desired = AbilityVelocity;
    // While stunned, the desired velocity stays zero, yet separation and knockback can still shift
    // the enemy.
    if (!bStunned && !bDriven && bHasTarget)
    {
        Desired = ChaseVelocity(slot, Record, Context, TargetPoint, Speed);
    }
    // Within 1300 units the enemy flees, from there to 1700 it stands still, and beyond that it
    // keeps the chase velocity. ChaseVelocity has already run, so a ranged enemy goes on firing
    // while repelled.
    if (!bStunned && bRepelled)
    {
        if (Context.distance < RepelFlee)
        {
            Desired = -Context.direction * (Speed * repelStrength);
            facings[slot] = HeadingOf(-Context.direction);
        }
        else if (Context.distance < RepelWait)
        {
            Desired = FVector2D::ZeroVector;
        }
    }
    // Depends only on having a target, so stun and repulsion do not pause it.
    if (Record.summonCount > 0 && bHasTarget)
    {
        RunSummons(slot, Record, Context);
    }
    // Steering round props is left out when an ability drives the enemy or when it wants to stand
    // still, since there is then no heading to bend.
    if (propSubsystem && !bDriven && !Desired.IsZero())
    {
        Desired += propSubsystem->ComputeAvoidance(face, positions[slot], UnitOrZero(Desired, 0.0), Record.radius) * double(Speed);
    }

    const FVector2D Separation = SeparationOf(slot, face, Record);
    const bool bRushing =
        (Record.ability == EEnemyAbility::Charge || Record.ability == EEnemyAbility::Spin) && abilityStates[slot] == AbilityActive;
    // A rush takes its velocity at once, with no easing. If it is stunned in the middle of a rush,
    // Desired is zero and it stops dead.
    if (bRushing)
    {
        velocities[slot] = Desired;
    }
    else
    {
        // Closes a share of the gap to the desired velocity: acceleration 8 with a step of 0.05
        // closes 40 %. The cap at 1 keeps a long step from overshooting.
        velocities[slot] += (Desired - velocities[slot]) * FMath::Min(step * Record.acceleration, 1.f);
    }
    // A step of 1/60 second keeps 85 % of the knockback. The floor at 0 stops a long step from
    // reversing its direction.
    knockbacks[slot] *= FMath::Max(1.f - KnockbackDecay * step, 0.f);
    const float Weight = (bRushing ? RushSeparationWeight : SeparationWeight) * Record.separationStrength;
    FVector2D NewPosition = positions[slot] + (velocities[slot] + knockbacks[slot] + Separation * Weight) * step;
    if (propSubsystem)
    {
        const FVector2D Moved = NewPosition;
        NewPosition = propSubsystem->ResolveCollision(face, NewPosition, Record.radius);
        if (bRushing && Record.ability == EEnemyAbility::Spin)
        {
            // The difference between the resolved and the wanted position is the push the prop
            // gave, and its direction serves as the surface normal.
            BounceOffProp(slot, Record, NewPosition - Moved);
        }
    }
    // Has to come last, because everything above works in the axes of the old face.
    WrapAcrossEdge(slot, face, NewPosition, bRushing);
}

void UEnemySubsystem::BounceOffProp(int32 slot, const FEnemyTypeRecord& record, const FVector2D& push)
{
    const double PushSize = push.Size();
    if (PushSize <= SpinBouncePush)
    {
        return;
    }
    const FVector2D Normal = push / PushSize;
    const FVector2D Direction = abilityDirections[slot];
    // Mirrors the direction about the surface: heading (1, 0) into a push of (-1, 0) gives a dot
    // product of -1 and a new direction of (-1, 0). UnitOrZero keeps rounding from changing its
    // length over many bounces.
    abilityDirections[slot] = UnitOrZero(Direction - Normal * (2.0 * (Direction | Normal)), 0.0);
    velocities[slot] = abilityDirections[slot] * double(record.abilitySpeed);
    // Starts the squash that PoseOf draws.
    pulses[slot] = 1.f;
}

// Returns true for the step in which the enemy lands as well, so it first moves on the step after.
FORCEINLINE bool UEnemySubsystem::AdvanceArrival(int32 slot, float step)
{
    if (appearTimers[slot] <= 0.f)
    {
        return false;
    }
    appearTimers[slot] -= step;
    if (appearTimers[slot] <= 0.f)
    {
        // Brings any overshoot back to exactly 0 and starts a landing squash.
        appearTimers[slot] = 0.f;
        pulses[slot] = 1.f;
        if (feedbackSubsystem)
        {
            const bool bBoss = typeRecords[typeIndices[slot]].bIsBoss;
            const FFacePoint Point = GetEnemyFacePoint(slot);
            feedbackSubsystem->BurstAt(Point, 10.f, EBurstStyle::Puff, FLinearColor(0.9f, 0.88f, 0.85f, 1.f), bBoss ? 14 : 3,
                                       bBoss ? 3.f : 1.f);
            if (bBoss)
            {
                feedbackSubsystem->RingAt(Point, FLinearColor(1.f, 0.3f, 0.3f, 1.f), 50.f, 700.f, 0.5f, 0.9f);
                feedbackSubsystem->AddTrauma(0.6f);
            }
        }
    }
    return true;
}

FORCEINLINE float UEnemySubsystem::SpeedOf(int32 slot, const FEnemyTypeRecord& record) const
{
    // All factors multiply, so a hasted and enraged enemy moves at 1.4 * 1.35 = 1.89 times its
    // normal speed before tier and slow are applied.
    float Speed = speedMultiplier;
    if (hasteTimers[slot] > 0.f)
    {
        Speed *= HasteSpeed;
    }
    if (affixes[slot] & AffixFast)
    {
        Speed *= FastSpeed;
    }
    Speed *= TierSpeedFactor[tiers[slot]];
    if (affixes[slot] & AffixEnraged)
    {
        Speed *= EnragedSpeed;
    }
    // The bonus applies only while the ability is idle; windup, active and recovery use the plain
    // speed.
    if (record.ability == EEnemyAbility::Burrow && abilityStates[slot] == AbilityIdle)
    {
        Speed *= BurrowedSpeed;
    }
    if (slowTimers[slot] > 0.f)
    {
        Speed *= slowFactors[slot];
    }
    return Speed * record.moveSpeed;
}

// Picks the nearest of the points made by BuildFaceTargets, which on the opposite face selects the
// shortest way round. With no target, distance and direction are zeroed but outPoint is left as it
// was.
FORCEINLINE bool UEnemySubsystem::FindTarget(ECubeSide face, const FVector2D& position, FVector2D& outPoint, float& outDistance,
                                             FVector2D& outDirection) const
{
    const FFaceTargets& Targets = faceTargets[int32(face)];
    outDistance = 0.f;
    outDirection = FVector2D::ZeroVector;
    if (Targets.count == 0)
    {
        return false;
    }
    int32 Best = 0;
    double BestSquared = FVector2D::DistSquared(position, Targets.points[0]);
    for (int32 Index = 1; Index < Targets.count; ++Index)
    {
        const double Squared = FVector2D::DistSquared(position, Targets.points[Index]);
        if (Squared < BestSquared)
        {
            BestSquared = Squared;
            Best = Index;
        }
    }
    outPoint = Targets.points[Best];
    outDistance = float(FMath::Sqrt(BestSquared));
    // Practically on top of the target the direction stays zero instead of dividing by almost
    // nothing.
    if (outDistance > 0.0001f)
    {
        outDirection = (outPoint - position) / double(outDistance);
    }
    return true;
}

// Following a leader comes before flanking, and flanking before the straight chase.
// context.distance is always the distance to the player's target point, not to the leader.
FORCEINLINE FVector2D UEnemySubsystem::ChaseVelocity(int32 slot, const FEnemyTypeRecord& record, const FAbilityStep& context,
                                                     const FVector2D& targetPoint, float speed)
{
    const FVector2D Position = positions[slot];
    const FVector2D Toward = context.direction;
    FVector2D Velocity = Toward * speed;
    FVector2D Facing = Toward;
    bool bFollowing = false;

    if (chainLeaderIds[slot] != 0)
    {
        const int32* Leader = chainIndexById.Find(chainLeaderIds[slot]);
        if (!Leader)
        {
            // The leader is no longer alive in the map, so the follower is released and chases by
            // itself from this step on.
            ReleaseChainFollower(slot);
        }
        else if (faces[*Leader] == faces[slot])
        {
            const FVector2D ToLeader = positions[*Leader] - Position;
            const double Gap = ToLeader.Size();
            const FVector2D Direction = Gap < 0.0001 ? Toward : ToLeader / Gap;
            const bool bClose = Gap <= FollowerGap * record.radius;
            // Followers move 1.35 times faster than their own speed to close up, then stop within
            // 1.7 radii, which is 85 units for a radius of 50.
            Velocity = Direction * (bClose ? 0.f : speed * FollowerSpeed);
            Facing = Direction;
            bFollowing = true;
        }
    }
    if (!bFollowing && record.bFlanker && context.distance > FlankMinDistance)
    {
        // The parity of the id fixes the side, so an enemy never changes flank and a group splits
        // both ways.
        const double Side = (ids[slot] & 1) ? 1.0 : -1.0;
        const double Reach = FMath::Min(FlankShare * context.distance, FlankReach);
        // Aims beside the player, at right angles to the line of approach. From 1000 units away
        // the offset is 800, and from 1250 on it is capped at 1000. It shrinks as the enemy closes
        // in, which bends the path into a curve.
        const FVector2D Aim(targetPoint.X - Side * Toward.Y * Reach, targetPoint.Y + Side * Toward.X * Reach);
        Facing = UnitOrZero(Aim - Position, 1e-8);
        Velocity = Facing * speed;
    }

    if (record.bIsRanged)
    {
        if (!bFollowing && context.distance <= record.preferredDistance)
        {
            // With a preferred distance of 1000 the enemy approaches from beyond it, stands
            // between 700 and 1000, and backs off below 700.
            Velocity = context.distance >= RangedHoldShare * record.preferredDistance ? FVector2D::ZeroVector : -Toward * speed;
        }
        // Outside the distance check on purpose of order: chain followers and enemies still
        // approaching count down and fire too.
        UpdateRangedAttack(slot, record, context);
    }
    else if (!bFollowing && context.distance <= playerRadius + record.radius)
    {
        // A melee enemy stops once its circle touches the player's instead of pushing on into the
        // centre.
        Velocity = FVector2D::ZeroVector;
    }
    // Called when the velocity is final, since a limited turn rate rotates it as well.
    TurnToward(slot, record, Facing, context.step, Velocity);
    return Velocity;
}

void UEnemySubsystem::UpdateRangedAttack(int32 slot, const FEnemyTypeRecord& record, const FAbilityStep& context)
{
    attackTimers[slot] -= context.step;
    if (attackTimers[slot] > 0.f)
    {
        return;
    }
    if (!context.bOnPlayerFace || context.distance > record.attackRange)
    {
        // A ready attack is held at zero while the player is out of range or on another face, so
        // the volley leaves on the first step that allows it.
        attackTimers[slot] = 0.f;
        return;
    }
    FireEnemyVolley(slot, context.direction);
    // Set rather than added to, so a step fires one volley at most and left-over time is dropped.
    attackTimers[slot] = context.interval * record.attackInterval;
}

FORCEINLINE void UEnemySubsystem::TurnToward(int32 slot, const FEnemyTypeRecord& record, const FVector2D& direction, float step,
                                             FVector2D& velocity)
{
    // Without a direction there is no heading to compute, so the old facing stays.
    if (direction.IsZero())
    {
        return;
    }
    const float Heading = HeadingOf(direction);
    if (record.turnRate <= 0.f)
    {
        facings[slot] = Heading;
        return;
    }
    // Turns the short way round by at most turnRate degrees per second; a rate of 180 and a step
    // of 0.05 allow 9 degrees.
    const float Turned = FMath::FixedTurn(facings[slot], Heading, record.turnRate * step);
    facings[slot] = Turned;
    // The velocity keeps its angle to the facing: a chaser walks where it looks, a ranged kind
    // backing away keeps backing away from where it looks.
    velocity = Rotated(velocity, FMath::FindDeltaAngleDegrees(Heading, Turned));
}

void UEnemySubsystem::RunSummons(int32 slot, const FEnemyTypeRecord& record, const FAbilityStep& context)
{
    summonTimers[slot] -= context.step;
    if (summonTimers[slot] > 0.f)
    {
        return;
    }
    // Restarted before the checks below, so a summoner on another face loses its turn, whereas a
    // ranged attack stays ready.
    summonTimers[slot] = context.interval * record.summonInterval;
    if (!context.bOnPlayerFace || record.summonTypeIndex < 0)
    {
        return;
    }
    UEnemyTypeData* SummonType = registeredTypes[record.summonTypeIndex];
    // Both radii plus a gap, so a summon does not start out overlapping its summoner.
    const double Distance = typeRecords[record.summonTypeIndex].radius + record.radius + SummonGap;
    const FFacePoint Origin = GetEnemyFacePoint(slot);
    // The earlier value is put back afterwards, so a caller that had already set the flag keeps it
    // set.
    const bool bWasSuppressed = bSuppressRolls;
    bSuppressRolls = true;
    for (int32 Summon = 0; Summon < record.summonCount; ++Summon)
    {
        SpawnEnemy(SummonType, FFacePoint(Origin.face, Origin.position + RandomDirection() * Distance));
    }
    bSuppressRolls = bWasSuppressed;
}

FORCEINLINE FVector2D UEnemySubsystem::SeparationOf(int32 slot, ECubeSide face, const FEnemyTypeRecord& record) const
{
    const FVector2D Own = positions[slot];
    const float OwnRadius = record.radius;
    FVector2D Push = FVector2D::ZeroVector;
    const FVector2D* Positions = positions.GetData();
    const float* Healths = healths.GetData();
    const ECubeSide* Faces = faces.GetData();
    const uint8* Types = typeIndices.GetData();
    const FEnemyTypeRecord* Records = typeRecords.GetData();
    // Searches with the largest enemy radius, as a neighbour's own radius is known only once it is
    // found.
    grids[int32(face)].ForEachInRadius(Own, maxEnemyRadius + OwnRadius,
                                       [&](int32 Other)
                                       {
                                           // The grid can return the enemy itself, and the other
                                           // two tests drop slots that are dead or now on another
                                           // face.
                                           if (Other == slot || Healths[Other] <= 0.f || Faces[Other] != face)
                                           {
                                               return;
                                           }
                                           const FVector2D Offset = Own - Positions[Other];
                                           const double Squared = Offset.SizeSquared();
                                           const double Reach = OwnRadius + Records[Types[Other]].radius;
                                           // Enemies at practically the same point are skipped, as
                                           // there is no direction to push along. Those that do
                                           // not overlap are skipped too.
                                           if (Squared <= 0.0001 || Squared >= Reach * Reach)
                                           {
                                               return;
                                           }
                                           const double Distance = FMath::Sqrt(Squared);
                                           // The push is as long as the overlap: radii of 50 and
                                           // 40 at a distance of 60 give 30 units directed away
                                           // from the neighbour.
                                           Push += Offset * ((Reach - Distance) / Distance);
                                       });
    return Push;
}

FORCEINLINE void UEnemySubsystem::WrapAcrossEdge(int32 slot, ECubeSide face, const FVector2D& newPosition, bool bRushing)
{
    const float Half = cubeWorld->GetHalfSize();
    // The usual case. A point exactly on the edge still belongs to this face.
    if (FMath::Abs(newPosition.X) <= Half && FMath::Abs(newPosition.Y) <= Half)
    {
        positions[slot] = newPosition;
        return;
    }
    const FFacePoint Wrapped = ACubeWorld::WrapFacePoint(FFacePoint(face, newPosition), Half);
    // Velocity and rush direction are turned into the new face's axes by wrapping a point ahead.
    const FFacePoint Ahead = ACubeWorld::WrapFacePoint(FFacePoint(face, newPosition + velocities[slot] * VelocityProbeTime), Half);
    // The gap between the two wrapped points, divided by the probe time, is the velocity in the
    // new axes. If the probe lands on a third face, as can happen near a corner, the points cannot
    // be compared and the velocity becomes zero.
    velocities[slot] = Ahead.face == Wrapped.face ? (Ahead.position - Wrapped.position) / VelocityProbeTime : FVector2D::ZeroVector;
    if (bRushing)
    {
        // The direction has length 1, so it is sampled 5 units ahead and normalised again
        // afterwards.
        const FFacePoint Probe = ACubeWorld::WrapFacePoint(FFacePoint(face, newPosition + abilityDirections[slot] * DirectionProbe), Half);
        abilityDirections[slot] = Probe.face == Wrapped.face ? UnitOrZero(Probe.position - Wrapped.position, 0.0) : FVector2D::ZeroVector;
    }
    positions[slot] = Wrapped.position;
    if (Wrapped.face == face)
    {
        return;
    }
    faces[slot] = Wrapped.face;
    // ScheduleFaceSteps marked the old face when it gave it this step, but the new face may not be
    // due this frame and would otherwise not show the newcomer.
    MarkFaceDirty(Wrapped.face);
    if (stickyEdgeTimer <= 0.f)
    {
        return;
    }
    // While sticky edges are active, an enemy that changes face loses its speed and is stunned for
    // stickyEdgeStickTime. The text and burst appear only if it arrives on the player's face.
    velocities[slot] = FVector2D::ZeroVector;
    StunEnemy(slot, stickyEdgeStickTime, false);
    if (feedbackSubsystem && bHasPlayer && Wrapped.face == playerFacePoint.face)
    {
        static const FText TapedWord = NSLOCTEXT("ZimbleEnemies", "Taped", "SCOTCHÉ !");
        feedbackSubsystem->ShowTextAtFacePoint(Wrapped, 120.f, TapedWord, EFeedbackTextStyle::Word);
        feedbackSubsystem->BurstAt(Wrapped, 40.f, EBurstStyle::Confetti, FLinearColor(0.75f, 0.72f, 0.62f, 1.f), 6, 0.6f);
    }
}

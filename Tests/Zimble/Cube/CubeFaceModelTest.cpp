/*
 * Checks the static face geometry of ACubeWorld: the axes of each face, the change between face
 * points and cube-space points, and the crossing of edges. A face point is a side plus a 2D
 * position measured from the face's centre, from -H to H on the square. The tests compare results
 * with positions worked out by hand or built from the face axes, so the wrapping and folding tests
 * rest on the axes checked first.
 */
#include "CubeTestFixture.h"

#include <gtest/gtest.h>

namespace
{
// Half the edge length of the cube. The functions take it as an argument, so no cube has to be
// spawned here.
constexpr float H = 4000.f;

// Sides are compared by name so that a failure prints readable text, and What tells which table
// row failed.
void ExpectPoint(const FFacePoint& Actual, ECubeSide Face, double X, double Y, const char* What)
{
    EXPECT_EQ(CubeSideName(Actual.face), CubeSideName(Face)) << What;
    EXPECT_NEAR(Actual.position.X, X, 1e-3) << What;
    EXPECT_NEAR(Actual.position.Y, Y, 1e-3) << What;
}
} // namespace

TEST(CubeFaceModel, EveryBasisRowIsARightHandedUnitFrameWithSideFacesUpTowardTop)
{
    for (ECubeSide Face : AllCubeSides)
    {
        const FVector N = ACubeWorld::GetFaceNormal(Face);
        const FVector X = ACubeWorld::GetFaceAxisX(Face);
        const FVector Y = ACubeWorld::GetFaceAxisY(Face);
        // On vectors ^ is the cross product and | the dot product. North, for example, has X along
        // +Y and Y along +Z, whose cross product is +X, its normal.
        EXPECT_EQ(X ^ Y, N) << CubeSideName(Face);
        EXPECT_DOUBLE_EQ(N.Size(), 1.0);
        EXPECT_DOUBLE_EQ(X | Y, 0.0);
        if (Face != ECubeSide::Top && Face != ECubeSide::Bottom)
        {
            EXPECT_EQ(Y, FVector(0, 0, 1)) << CubeSideName(Face);
        }
    }
    // Out-of-range values read the last row.
    EXPECT_EQ(ACubeWorld::GetFaceNormal(static_cast<ECubeSide>(9)), FVector(0, -1, 0));
    EXPECT_EQ(ACubeWorld::GetFaceAxisX(ECubeSide::Count), FVector(1, 0, 0));
}

TEST(CubeFaceModel, LocalPointsAndTheirDecompositionAgree)
{
    for (ECubeSide Face : AllCubeSides)
    {
        const FFacePoint Point(Face, FVector2D(-1234.5, 777.25));
        // The height of 250 goes along the normal, so the dot product gives it back, while the 2D
        // position must survive the way there and back.
        const FVector Local = ACubeWorld::FacePointToLocal(Point, 250.f);
        EXPECT_DOUBLE_EQ(Local | ACubeWorld::GetFaceNormal(Face), 250.0);
        ExpectPoint(ACubeWorld::DecomposeFacePoint(Face, Local), Face, -1234.5, 777.25, "the height is dropped");
    }
}

// Directions are given in the face's own axes but judged in cube space. North's (1, 1) is +Y plus
// +Z there, a tie that z wins, so the neighbour is Top.
TEST(CubeFaceModel, NeighbourFacesFollowTheDominantAxis)
{
    struct FCase
    {
        ECubeSide Face;
        FVector2D Direction;
        ECubeSide Expected;
    };
    const FCase Cases[] = {
        {ECubeSide::Top, FVector2D(1, 1), ECubeSide::North}, // x wins the tie
        {ECubeSide::Top, FVector2D(-0.2, 0.9), ECubeSide::East}, {ECubeSide::Top, FVector2D(0, -3), ECubeSide::West},
        {ECubeSide::North, FVector2D(0, 1), ECubeSide::Top},     {ECubeSide::North, FVector2D(0, -1), ECubeSide::Bottom},
        {ECubeSide::North, FVector2D(1, 1), ECubeSide::Top}, // z wins over y
        {ECubeSide::East, FVector2D(1, 0), ECubeSide::South},    {ECubeSide::Bottom, FVector2D(0, 1), ECubeSide::West},
        {ECubeSide::Top, FVector2D(0, 0), ECubeSide::Top}, // zero gives Top
    };
    for (const FCase& Case : Cases)
    {
        EXPECT_EQ(CubeSideName(ACubeWorld::GetNeighbourFace(Case.Face, Case.Direction)), CubeSideName(Case.Expected))
            << CubeSideName(Case.Face) << " toward (" << Case.Direction.X << ", " << Case.Direction.Y << ")";
    }
}

TEST(CubeFaceModel, FacesAreAdjacentOnlyAcrossAnEdge)
{
    for (ECubeSide A : AllCubeSides)
    {
        for (ECubeSide B : AllCubeSides)
        {
            // Normals have a dot product of 1 for the same face, 0 for neighbours and -1 for
            // opposite faces, so -0.5 singles out the opposite ones.
            const bool bOpposite = (ACubeWorld::GetFaceNormal(A) | ACubeWorld::GetFaceNormal(B)) < -0.5;
            EXPECT_EQ(ACubeWorld::AreFacesAdjacent(A, B), A != B && !bOpposite) << CubeSideName(A) << "/" << CubeSideName(B);
        }
    }
}

TEST(CubeFaceModel, WrapCarriesOvershootOntoTheNeighbourFace)
{
    struct FCase
    {
        const char* What;
        FFacePoint Point;
        ECubeSide Face;
        double X;
        double Y;
    };
    // Top's (H + 10, 5) is 10 past the +x edge, so it lands 10 below North's upper edge, at y =
    // 3990. Top's y runs along that edge and becomes North's x, 5. A point exactly on the edge
    // stays on its face.
    const FCase Cases[] = {
        {"inside", FFacePoint(ECubeSide::Top, FVector2D(100, -200)), ECubeSide::Top, 100, -200},
        {"on the edge", FFacePoint(ECubeSide::Top, FVector2D(H, 5)), ECubeSide::Top, H, 5},
        {"over the +x edge", FFacePoint(ECubeSide::Top, FVector2D(H + 10, 5)), ECubeSide::North, 5, H - 10},
        {"over the -y edge", FFacePoint(ECubeSide::Top, FVector2D(30, -H - 25)), ECubeSide::West, 30, H - 25},
        {"down a side face", FFacePoint(ECubeSide::North, FVector2D(-70, -H - 40)), ECubeSide::Bottom, H - 40, 70},
        {"around a side corner", FFacePoint(ECubeSide::South, FVector2D(H + 15, 0)), ECubeSide::West, -(H - 15), 0},
        // The larger overshoot goes first: toward East, then on to North.
        {"past a corner", FFacePoint(ECubeSide::Top, FVector2D(H + 10, H + 20)), ECubeSide::North, H - 10, H - 20},
        {"the corner's second step", FFacePoint(ECubeSide::East, FVector2D(-(H + 10), H - 20)), ECubeSide::North, H - 10, H - 20},
    };
    for (const FCase& Case : Cases)
    {
        ExpectPoint(ACubeWorld::WrapFacePoint(Case.Point, H), Case.Face, Case.X, Case.Y, Case.What);
    }
}

TEST(CubeFaceModel, WrapKeepsTheSurfaceDistanceTravelled)
{
    // A point pushed s past an edge of any face lands s from that edge, on the face whose normal
    // is the edge's outward direction, with its coordinate along the edge unchanged in cube space.
    for (ECubeSide Face : AllCubeSides)
    {
        // Edges 0 and 1 are the face's +x and -x edges, 2 and 3 its +y and -y edges. Each point
        // lies 37.5 past its edge and 812 along it.
        for (int32 Edge = 0; Edge < 4; ++Edge)
        {
            const double S = 37.5;
            const double Along = 812.0;
            const FVector2D Position = Edge == 0   ? FVector2D(H + S, Along)
                                       : Edge == 1 ? FVector2D(-H - S, Along)
                                       : Edge == 2 ? FVector2D(Along, H + S)
                                                   : FVector2D(Along, -H - S);
            const FFacePoint Wrapped = ACubeWorld::WrapFacePoint(FFacePoint(Face, Position), H);
            const FVector Outward = Edge == 0   ? ACubeWorld::GetFaceAxisX(Face)
                                    : Edge == 1 ? -ACubeWorld::GetFaceAxisX(Face)
                                    : Edge == 2 ? ACubeWorld::GetFaceAxisY(Face)
                                                : -ACubeWorld::GetFaceAxisY(Face);
            const FVector EdgeDirection = Edge < 2 ? ACubeWorld::GetFaceAxisY(Face) : ACubeWorld::GetFaceAxisX(Face);
            // Neighbouring faces may have their axes turned or reversed against each other, so the
            // landing point is judged in cube space. There it must lie at H - S = 3962.5 along the
            // old face's normal.
            const FVector Landed = ACubeWorld::FacePointToLocal(Wrapped, H);
            EXPECT_EQ(ACubeWorld::GetFaceNormal(Wrapped.face), Outward) << CubeSideName(Face) << " edge " << Edge;
            EXPECT_NEAR(Landed | ACubeWorld::GetFaceNormal(Face), H - S, 1e-3) << CubeSideName(Face) << " edge " << Edge;
            EXPECT_NEAR(Landed | EdgeDirection, Along, 1e-3) << CubeSideName(Face) << " edge " << Edge;
        }
    }
}

TEST(CubeFaceModel, WrapStopsAfterTwoSteps)
{
    // Three faces' worth of overshoot: two steps, and the point is still off its square.
    const FFacePoint Far = ACubeWorld::WrapFacePoint(FFacePoint(ECubeSide::Top, FVector2D(3.0 * H, 3.5 * H)), H);
    EXPECT_GT(FMath::Max(FMath::Abs(Far.position.X), FMath::Abs(Far.position.Y)), H);
}

TEST(CubeFaceModel, TransformBetweenFacesFoldsOverTheSharedEdge)
{
    // Beyond Top's +x edge toward North, 50 past North's plane: lands on North, 50 below the edge.
    const FVector Beyond(H + 50, 321, H - 10);
    // The input lies 10 below Top's plane, yet X must come out as H: the fold uses the distance
    // past the edge and drops the height.
    const FVector OnNorth = ACubeWorld::TransformBetweenFaces(Beyond, ECubeSide::Top, ECubeSide::North, H);
    EXPECT_NEAR(OnNorth.X, H, 1e-3);
    EXPECT_NEAR(OnNorth.Z, H - 50, 1e-3);
    EXPECT_NEAR(OnNorth.Y, 321, 1e-3) << "the coordinate along the edge stays";

    // A point on Top 300 short of that edge unfolds into North's plane, 300 above the edge.
    const FVector OnTop(H - 300, -45, H);
    // The fold is also defined for points that have not reached the edge. The result, at Z = 4300,
    // is in North's plane but outside its square.
    const FVector Unfolded = ACubeWorld::TransformBetweenFaces(OnTop, ECubeSide::Top, ECubeSide::North, H);
    EXPECT_NEAR(Unfolded.X, H, 1e-3);
    EXPECT_NEAR(Unfolded.Z, H + 300, 1e-3);
    EXPECT_NEAR(Unfolded.Y, -45, 1e-3);

    // Folding every adjacent pair keeps the distance to the shared edge.
    for (ECubeSide A : AllCubeSides)
    {
        for (ECubeSide B : AllCubeSides)
        {
            // A face has no shared edge with itself or with the opposite face, so there is nothing
            // to fold over.
            if (!ACubeWorld::AreFacesAdjacent(A, B))
            {
                continue;
            }
            const FVector Na = ACubeWorld::GetFaceNormal(A);
            const FVector Nb = ACubeWorld::GetFaceNormal(B);
            // Builds a point on A's plane, 120 short of the edge shared with B. The cross product
            // of the normals runs along that edge, so 64 is an offset along it. Folded, the point
            // must lie in B's plane and 120 beyond the edge, at 4120 along A's normal.
            const FVector Point = Na * H + Nb * (H - 120.0) + (Na ^ Nb) * 64.0;
            const FVector Folded = ACubeWorld::TransformBetweenFaces(Point, A, B, H);
            EXPECT_NEAR(Folded | Nb, H, 1e-3) << CubeSideName(A) << "->" << CubeSideName(B);
            EXPECT_NEAR(Folded | Na, H + 120.0, 1e-3) << CubeSideName(A) << "->" << CubeSideName(B);
        }
    }
}

/*
 * Checks a grid that sorts the items of one square cube face into cells so that nearby ones can be
 * found quickly. Init sets the cells, Build sorts a list of indices by the cell of their
 * positions, and the queries then walk the cells they overlap. Queries work by whole cells, so
 * they can also return items outside the radius or box. The tests therefore compare the exact
 * order of visits, with brute-force searches as reference for the random cases.
 */
#include "Enemies/FaceSpatialGrid.h"

#include "Core/RandomStream.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// Keeps the visits in order and with any repeats, so comparing the result also catches an item
// visited twice.
TArray<int32> Walk(const FFaceSpatialGrid& Grid, const FVector2D& Centre, float Radius)
{
    TArray<int32> Visited;
    Grid.ForEachInRadius(Centre, Radius, [&Visited](int32 Item) { Visited.Add(Item); });
    return Visited;
}

// Num points drawn uniformly in the square of half side Extent.
TArray<FVector2D> RandomPositions(FRandomStream& Stream, int32 Num, float Extent)
{
    TArray<FVector2D> Positions;
    for (int32 I = 0; I < Num; ++I)
    {
        Positions.Add(FVector2D(Stream.FRandRange(-Extent, Extent), Stream.FRandRange(-Extent, Extent)));
    }
    return Positions;
}

TArray<int32> Iota(int32 Num)
{
    TArray<int32> Indices;
    for (int32 I = 0; I < Num; ++I)
    {
        Indices.Add(I);
    }
    return Indices;
}
} // namespace

TEST(FaceSpatialGrid, SizesItsCellsFromTheFace)
{
    struct FCase
    {
        float HalfSize;
        float CellSize;
        float ExpectedHalf;
        float ExpectedCell;
        int32 ExpectedCells;
    };
    const FCase Cases[] = {
        {4000, 200, 4000, 200, 40},  // the enemy grids
        {4000, 400, 4000, 400, 20},  // the prop grids
        {4000, 9000, 4000, 9000, 1}, // a cell larger than the face
        {10, 0.25f, 10, 1, 20},      // cells below 1 count as 1
        {0, 5, 1, 5, 1},             // so does the half size
        {100, 30, 100, 30, 7},       // a partial last cell
    };
    for (const FCase& Case : Cases)
    {
        FFaceSpatialGrid Grid;
        Grid.Init(Case.HalfSize, Case.CellSize);
        EXPECT_EQ(Grid.halfSize, Case.ExpectedHalf);
        EXPECT_EQ(Grid.cellSize, Case.ExpectedCell);
        // The face is twice the half size wide and the count is rounded up: 200 / 30 = 6.67 gives
        // 7 cells, and a half size of 0 counts as 1, so 2 / 5 gives 1.
        EXPECT_EQ(Grid.cellsPerSide, Case.ExpectedCells) << Case.HalfSize << " / " << Case.CellSize;
        // The extra entry closes the last cell: the items of a cell run from its own start up to
        // the start of the next.
        EXPECT_EQ(Grid.cellStarts.Num(), Case.ExpectedCells * Case.ExpectedCells + 1);
        EXPECT_EQ(Grid.cellCursor.Num(), Case.ExpectedCells * Case.ExpectedCells);
    }
}

TEST(FaceSpatialGrid, ClampsCoordinatesIntoTheBorderCells)
{
    FFaceSpatialGrid Grid;
    Grid.Init(4000, 200);
    // The cell is (coordinate + 4000) / 200 rounded down, so 0 gives 20 and -0.001 gives 19. The
    // far edge, 4000, would give 40 and is held at 39. Not-a-number must land in cell 0 as well,
    // since converting it straight to an integer is undefined.
    const std::pair<double, int32> Cases[] = {
        {-4000, 0}, {-3800.001, 0}, {-3800, 1}, {0, 20}, {-0.001, 19}, {3999.9, 39}, {4000, 39}, {1e9, 39}, {-1e9, 0}, {std::nan(""), 0},
    };
    for (const auto& [Coordinate, Cell] : Cases)
    {
        EXPECT_EQ(Grid.CellIndex(Coordinate), Cell) << Coordinate;
    }
}

TEST(FaceSpatialGrid, SortsItemsByRowThenColumnKeepingInputOrder)
{
    FFaceSpatialGrid Grid;
    Grid.Init(100, 100); // 2 x 2 cells
    const TArray<FVector2D> Positions = {FVector2D(50, 50),  FVector2D(-50, -50),  FVector2D(60, 40),
                                         FVector2D(50, -50), FVector2D(-100, 100), FVector2D(100, 100)};
    // Index 5 is given first, so it comes before 0 and 2 in their shared cell 3. itemCells follows
    // this input order, while items follows the cells.
    Grid.Build({5, 0, 1, 2, 3, 4}, Positions);
    // Cells: 0 (-,-), 1 (+x,-y), 2 (-x,+y), 3 (+,+).
    EXPECT_EQ(Grid.cellStarts, TArray<int32>({0, 1, 2, 3, 6}));
    EXPECT_EQ(Grid.items, TArray<int32>({1, 3, 4, 5, 0, 2}));
    EXPECT_EQ(Grid.itemCells, TArray<int32>({3, 3, 0, 3, 1, 2}));
}

TEST(FaceSpatialGrid, VisitsEveryItemOfTheCellsTheQuerySquareTouches)
{
    FFaceSpatialGrid Grid;
    Grid.Init(4000, 200);
    FRandomStream Stream(7);
    // Some beyond the face, which belong to the border cells.
    const TArray<FVector2D> Positions = RandomPositions(Stream, 3000, 4200.f);
    TArray<int32> Indices;
    // Only even indices go in, so a walk that returned positions missing from the list would be
    // noticed.
    for (int32 I = 0; I < Positions.Num(); I += 2)
    {
        Indices.Add(I);
    }
    Grid.Build(Indices, Positions);

    for (int32 Query = 0; Query < 200; ++Query)
    {
        const FVector2D Centre(Stream.FRandRange(-4500.f, 4500.f), Stream.FRandRange(-4500.f, 4500.f));
        const float Radius = Stream.FRandRange(0.f, 900.f);
        // What the walk must produce: the items of the overlapped cells, rows then columns, input order within a cell.
        TArray<int32> Expected;
        // Centres can lie outside the face too; CellIndex holds both ends of the range to the
        // border cells, just as it does for the items.
        for (int32 Row = Grid.CellIndex(Centre.Y - Radius); Row <= Grid.CellIndex(Centre.Y + Radius); ++Row)
        {
            for (int32 Column = Grid.CellIndex(Centre.X - Radius); Column <= Grid.CellIndex(Centre.X + Radius); ++Column)
            {
                for (int32 Index : Indices)
                {
                    if (Grid.CellIndex(Positions[Index].Y) == Row && Grid.CellIndex(Positions[Index].X) == Column)
                    {
                        Expected.Add(Index);
                    }
                }
            }
        }
        const TArray<int32> Visited = Walk(Grid, Centre, Radius);
        ASSERT_EQ(Visited, Expected) << "query " << Query;
        for (int32 Index : Indices)
        {
            // The expected list relies on CellIndex itself, so this plain distance check would
            // still catch a mistake there.
            if ((Positions[Index] - Centre).Size() <= Radius)
            {
                ASSERT_TRUE(Visited.Contains(Index)) << "every object inside the radius is visited";
            }
        }
    }
}

TEST(FaceSpatialGrid, ABoxInsideASquareVisitsASubsequenceOfItsWalk)
{
    FFaceSpatialGrid Grid;
    Grid.Init(4000, 400);
    FRandomStream Stream(3);
    const TArray<FVector2D> Positions = RandomPositions(Stream, 800, 4000.f);
    Grid.Build(Iota(Positions.Num()), Positions);
    for (int32 Query = 0; Query < 100; ++Query)
    {
        const FVector2D Centre(Stream.FRandRange(-4000.f, 4000.f), Stream.FRandRange(-4000.f, 4000.f));
        const float Radius = Stream.FRandRange(0.f, 1200.f);
        // The corners are drawn on either side of the centre and within the radius, so the box is
        // never inverted and lies inside the square.
        const FVector2D Min(Stream.FRandRange(Centre.X - Radius, Centre.X), Stream.FRandRange(Centre.Y - Radius, Centre.Y));
        const FVector2D Max(Stream.FRandRange(Centre.X, Centre.X + Radius), Stream.FRandRange(Centre.Y, Centre.Y + Radius));
        TArray<int32> InBox;
        Grid.ForEachInBox(Min, Max, [&InBox](int32 Item) { InBox.Add(Item); });
        // Walking the square, the box's items come up in the box's order, and nothing inside the box is left out.
        int32 Next = 0;
        for (const int32 Item : Walk(Grid, Centre, Radius))
        {
            const FVector2D& At = Positions[Item];
            const bool bInside = At.X >= Min.X && At.X <= Max.X && At.Y >= Min.Y && At.Y <= Max.Y;
            // Next marks the first box item not yet met. It moves on only when the square's walk
            // reaches that item, so a different order would leave it stuck.
            if (Next < InBox.Num() && InBox[Next] == Item)
            {
                ++Next;
            }
            else
            {
                // An item the box walk did not supply at this place must really lie outside the
                // box.
                ASSERT_FALSE(bInside) << "query " << Query;
            }
        }
        // All of the box's items must have come up during the walk of the square.
        ASSERT_EQ(Next, InBox.Num()) << "query " << Query;
    }
    int32 Visited = 0;
    Grid.ForEachInBox(FVector2D(100, 100), FVector2D(-100, -100), [&Visited](int32) { ++Visited; });
    EXPECT_EQ(Visited, 0) << "an inverted box is empty";
}

TEST(FaceSpatialGrid, AQueryBeyondTheFaceVisitsOnlyTheBorderCells)
{
    FFaceSpatialGrid Grid;
    Grid.Init(400, 200); // 4 x 4 cells
    TArray<FVector2D> Positions;
    for (int32 Row = 0; Row < 4; ++Row)
    {
        for (int32 Column = 0; Column < 4; ++Column)
        {
            // One point sits at the centre of each cell, so an item's index is its row x 4 + its
            // column.
            Positions.Add(FVector2D(-300 + 200 * Column, -300 + 200 * Row));
        }
    }
    Grid.Build(Iota(16), Positions);
    // X is held to column 3, and Y from -100 to 100 spans rows 1 and 2, giving 1 x 4 + 3 = 7 and 2
    // x 4 + 3 = 11.
    EXPECT_EQ(Walk(Grid, FVector2D(5000, 0), 100), TArray<int32>({7, 11})) << "the last column, rows 1 and 2";
    EXPECT_EQ(Walk(Grid, FVector2D(-900, -900), 50), TArray<int32>({0})) << "the first corner cell";
    EXPECT_EQ(Walk(Grid, FVector2D(0, 0), 10000).Num(), 16);
}

TEST(FaceSpatialGrid, RebuildsInPlace)
{
    FFaceSpatialGrid Grid;
    Grid.Init(1000, 100);
    TArray<FVector2D> Positions;
    for (int32 I = 0; I < 500; ++I)
    {
        Positions.Add(FVector2D(-990 + 3.9 * I, 990 - 3.7 * I));
    }
    Grid.Build(Iota(500), Positions);
    // The addresses are taken after the largest build, when the arrays have reached their full
    // size.
    const int32* Items = Grid.items.GetData();
    const int32* Starts = Grid.cellStarts.GetData();
    for (int32 Round = 0; Round < 3; ++Round)
    {
        TArray<int32> Fewer = Iota(100 + Round * 50);
        // The rounds use 100, 150 and 200 items, all below the first 500, so the existing storage
        // is large enough.
        Grid.Build(Fewer, Positions);
        EXPECT_EQ(Grid.items.Num(), Fewer.Num());
        // The last start is the total number of items, so it shows that nothing is left over from
        // the larger build.
        EXPECT_EQ(Grid.cellStarts.Last(), Fewer.Num());
    }
    EXPECT_EQ(Grid.items.GetData(), Items) << "no reallocation once grown";
    EXPECT_EQ(Grid.cellStarts.GetData(), Starts);
}

TEST(FaceSpatialGrid, AnUninitialisedGridHoldsAndAnswersNothing)
{
    FFaceSpatialGrid Grid;
    // Init is left out on purpose: Build must drop the items and the walk must end without a
    // visit, with no cells to work on.
    Grid.Build({0, 1}, {FVector2D(0, 0), FVector2D(1, 1)});
    EXPECT_TRUE(Grid.items.IsEmpty());
    EXPECT_TRUE(Walk(Grid, FVector2D(0, 0), 1000).IsEmpty());
}

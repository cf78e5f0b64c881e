/*
 * Sorts object indices by grid cell in linear time with flat arrays. Init fixes the cell count and
 * sizes the arrays; until it has run, Build returns without writing, and afterwards Build can be
 * repeated with index lists of any length.
 */
#include "Enemies/FaceSpatialGrid.h"

#include <cstring>

void FFaceSpatialGrid::Init(float inHalfSize, float inCellSize)
{
    cellSize = FMath::Max(inCellSize, 1.f);
    halfSize = FMath::Max(inHalfSize, 1.f);
    // Rounding up covers the whole face: half side 500 with cell 300 gives 1000 / 300, so 4 cells
    // a side.
    cellsPerSide = FMath::Max(1, FMath::CeilToInt(2.f * halfSize / cellSize));
    const int32 NumCells = cellsPerSide * cellsPerSide;
    cellStarts.SetNumZeroed(NumCells + 1);
    cellCursor.SetNumZeroed(NumCells);
    items.Reset();
    itemCells.Reset();
}

void FFaceSpatialGrid::Build(const TArray<int32>& indexList, const TArray<FVector2D>& positions)
{
    if (cellsPerSide < 1)
    {
        return;
    }
    const int32 NumCells = cellsPerSide * cellsPerSide;
    const int32 NumItems = indexList.Num();
    itemCells.SetNumUninitialized(NumItems);
    items.SetNumUninitialized(NumItems);

    // Raw pointers: this runs for every object every tick, and the indices are in range by construction.
    const int32* Indices = indexList.GetData();
    const FVector2D* Positions = positions.GetData();
    int32* Starts = cellStarts.GetData();
    int32* Cursor = cellCursor.GetData();
    int32* Cells = itemCells.GetData();
    int32* Sorted = items.GetData();

    std::memset(Starts, 0, sizeof(int32) * size_t(NumCells + 1));
    for (int32 Input = 0; Input < NumItems; ++Input)
    {
        checkf(Indices[Input] >= 0 && Indices[Input] < positions.Num(), "grid input %d has no position", Indices[Input]);
        const FVector2D& Position = Positions[Indices[Input]];
        const int32 Cell = CellIndex(Position.Y) * cellsPerSide + CellIndex(Position.X);
        Cells[Input] = Cell;
        // Counting one slot up leaves Starts[0] at 0: cell counts 2, 0, 1 then sum to starts 0, 2,
        // 2, 3.
        ++Starts[Cell + 1];
    }
    for (int32 Cell = 0; Cell < NumCells; ++Cell)
    {
        Starts[Cell + 1] += Starts[Cell];
    }
    // Placement advances a copy, since the walks need Starts to keep each cell's first slot.
    std::memcpy(Cursor, Starts, sizeof(int32) * size_t(NumCells));
    for (int32 Input = 0; Input < NumItems; ++Input)
    {
        Sorted[Cursor[Cells[Input]]++] = Indices[Input];
    }
}

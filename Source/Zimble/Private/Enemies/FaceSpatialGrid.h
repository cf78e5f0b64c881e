// A uniform grid over one face of the cube, rebuilt from scratch by a counting sort and walked by
// radius. It holds object indices only; positions stay in the owner's arrays. The enemy subsystem
// keeps one per face (cell 200) and rebuilds them every tick; the prop subsystem keeps six for its
// blocking props and six for its breakable ones (cell 400).
#pragma once

#include "CoreMinimal.h"

struct FFaceSpatialGrid
{
    void Init(float inHalfSize, float inCellSize);

    // Row or column of a coordinate; points beyond the face fall into the border cells.
    // Inline: every radius walk asks four times, the build once per object.
    int32 CellIndex(double coordinate) const
    {
        // Truncation is the floor from 1 up, and everything below 1 is cell 0 (a NaN too), so no
        // floor call is needed on this per-object path.
        const double Cell = (coordinate + halfSize) / cellSize;
        if (!(Cell >= 1.0))
        {
            return 0;
        }
        return Cell >= double(cellsPerSide - 1) ? cellsPerSide - 1 : int32(Cell);
    }

    // positions is addressed by the indices of indexList. No allocation once the arrays have grown.
    void Build(const TArray<int32>& indexList, const TArray<FVector2D>& positions);

    // Calls visitor(item) for every item of every cell overlapping the square of half side radius
    // around centre, rows then columns ascending, items in stored order. No distance test: the
    // visitor does that.
    template <class FVisitor> void ForEachInRadius(const FVector2D& centre, float radius, FVisitor&& visitor) const
    {
        ForEachInBox(FVector2D(centre.X - radius, centre.Y - radius), FVector2D(centre.X + radius, centre.Y + radius), visitor);
    }

    // The same walk over the cells overlapping the box from boxMin to boxMax: a box inside a
    // square visits a subsequence of the square's walk, in the same order.
    template <class FVisitor> void ForEachInBox(const FVector2D& boxMin, const FVector2D& boxMax, FVisitor&& visitor) const
    {
        const int32* Sorted = items.GetData();
        ForEachRunInBox(boxMin, boxMax,
                        [&](int32 firstSlot, int32 endSlot)
                        {
                            for (int32 Slot = firstSlot; Slot < endSlot; ++Slot)
                            {
                                visitor(Sorted[Slot]);
                            }
                        });
    }

    // The same walk a row at a time: visitor(firstSlot, endSlot) for each row's run of items
    // (one row's cells are contiguous), so an owner can keep its own rows in the items' order.
    template <class FVisitor> void ForEachRunInBox(const FVector2D& boxMin, const FVector2D& boxMax, FVisitor&& visitor) const
    {
        if (cellsPerSide < 1)
        {
            return;
        }
        const int32 FirstColumn = CellIndex(boxMin.X);
        const int32 LastColumn = CellIndex(boxMax.X);
        const int32 FirstRow = CellIndex(boxMin.Y);
        const int32 LastRow = CellIndex(boxMax.Y);
        const int32* Starts = cellStarts.GetData();
        for (int32 Row = FirstRow; Row <= LastRow; ++Row)
        {
            const int32 RowBase = Row * cellsPerSide;
            visitor(Starts[RowBase + FirstColumn], Starts[RowBase + LastColumn + 1]);
        }
    }

    float halfSize = 0.f;
    float cellSize = 0.f;
    int32 cellsPerSide = 0;
    // Prefix sums, cellsPerSide^2 + 1 entries: cell c holds items[cellStarts[c]] .. items[cellStarts[c + 1] - 1].
    TArray<int32> cellStarts;
    TArray<int32> cellCursor;
    // Object indices sorted by cell, input order kept within a cell.
    TArray<int32> items;
    TArray<int32> itemCells;
};

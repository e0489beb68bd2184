#pragma once

// A rectangle of wells with inclusive bounds, zero-based: rows 0..7 are A..H, columns 0..11 are 1..12.
struct WellRange
{
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    bool Contains(int row, int col) const { return row >= top && row <= bottom && col >= left && col <= right; }
    bool operator==(const WellRange& other) const
    {
        return left == other.left && top == other.top && right == other.right && bottom == other.bottom;
    }
    bool operator!=(const WellRange& other) const { return !(*this == other); }
};

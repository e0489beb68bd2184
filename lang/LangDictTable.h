#pragma once

#include <cstddef>

struct LangDictRow
{
    const char16_t* chinese;
    const char16_t* english;
};

// The dictionary's rows in their fixed order; count receives the number of rows.
const LangDictRow* LangDictRows(std::size_t& count);

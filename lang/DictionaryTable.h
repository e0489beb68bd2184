#pragma once

#include <cstddef>

struct DictionaryRow
{
    const char16_t* chinese;
    const char16_t* english;
};

// The dictionary's rows in their fixed order; count receives the number of rows.
const DictionaryRow* DictionaryRows(std::size_t& count);

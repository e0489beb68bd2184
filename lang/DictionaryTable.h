#pragma once

#include <cstddef>
#include <vector>

struct DictionaryRow
{
    const char16_t* chinese;
    const char16_t* english;
};

// One layer's rows of the Chinese-to-English dictionary. Keys are compared exactly (no trimming); several English
// values end with a blank after their colon, which is part of the text.
//
// Each layer keeps the texts it shows in a file of its own (experiment/ExperimentTexts.cpp, ...) that registers its
// table while the program starts. Nothing calls into such a file, so the build links it whole into everything that
// links the layer (corvane_layer_texts in cmake/CorvaneTargets.cmake): the program, the command-line tool and a core
// test all hold the rows of every layer they link. A row therefore lives with the lowest layer that uses its text;
// tests/lang checks that against the sources.
struct DictionaryTable
{
    const char* layer; // the folder whose texts these are, e.g. "experiment"
    const DictionaryRow* rows;
    std::size_t count;
};

// Adds a table to the dictionary; returns true, for use as a static initialiser in the layer's texts file. Throws
// std::logic_error once the dictionary has been built: a table registered that late would never be looked up.
bool RegisterDictionaryTable(const DictionaryTable& table);

// The registered tables, in the order they registered.
std::vector<DictionaryTable> DictionaryTables();

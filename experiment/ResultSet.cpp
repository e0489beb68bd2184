#include "experiment/ResultSet.h"

void ResultSet::Clear()
{
    *this = ResultSet();
}

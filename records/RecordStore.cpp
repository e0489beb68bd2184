/*
 * Out-of-line default constructor and destructor of the store.
 */
#include "records/RecordStore.h"

RecordStore::RecordStore() = default;

RecordStore::~RecordStore() = default;

// The SQLite catalogue's tables, created on first use. The file says it is a
// catalogue by its application id and which schema it holds by its user
// version: a file of another application, or of a newer schema, is refused.
#pragma once

#include <cstdint>

// "ZVCT" as a big-endian number.
constexpr int32_t catalogueApplicationId = 0x5A564354;
constexpr int32_t catalogueSchemaVersion = 1;

// The statements that create schema version 1, in one text.
extern const char* const catalogueSchemaSql;

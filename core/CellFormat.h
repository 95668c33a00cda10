// Result-table cells: "%18e\t" and "%18d\t" without printf, byte for byte what glibc writes.
#pragma once

// Writes exactly what snprintf(out, n, "%18e\t", value) writes, NUL included, and returns its
// length (19 for every finite value and for inf and nan). out must hold at least 32 chars.
int FormatCellDouble(char* out, double value);

// Writes exactly what snprintf(out, n, "%18d\t", value) writes, NUL included, and returns its
// length (19). out must hold at least 32 chars.
int FormatCellInt(char* out, int value);

// Private profile (INI) files: GetPrivateProfileString and friends with the Windows rules.
// Section and key names compare without regard to ASCII case; the first match wins; blanks around
// names and values are ignored; a value in matching quotes loses them. A relative file name is
// taken relative to the working folder (there is no Windows folder to search).
#pragma once

#include "AfxTypes.h"

// Copies the value, or the default (NULL counts as "", trailing blanks dropped), into out; a text
// that does not fit is cut to size-1 characters and terminated. Returns the characters copied
// without the terminator. Listing sections or keys (a NULL section or key) is not supported:
// the result is then an empty text.
DWORD GetPrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR defaultText, LPSTR out,
                               DWORD size, LPCSTR fileName);

// The leading number of the value (decimal, or hexadecimal after 0x; "55zz" gives 55, a text
// without a number 0); the default when the key is missing or its value empty.
UINT GetPrivateProfileIntA(LPCSTR section, LPCSTR key, int defaultValue, LPCSTR fileName);

// Sets the key (value NULL removes the key, key NULL the whole section) and writes the file
// atomically, creating it when missing; the file keeps its encoding (UTF-8, with or without a byte
// order mark, or UTF-16LE). FALSE when the file cannot be written, or when a name or value would
// not read back as written (a line break, '=' in a key, ']' in a section name, bytes that are no
// UTF-8 in a UTF-16 file).
BOOL WritePrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR fileName);

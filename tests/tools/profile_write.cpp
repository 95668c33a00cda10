// Writes one value through the settings store, as the programs do when they keep their
// settings: profile_write KEY APP SECTION ENTRY VALUE. Exit 0 when the store reports success.
#include "Profile.h"

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    if (argc != 6) {
        std::fprintf(stderr, "usage: %s KEY APP SECTION ENTRY VALUE\n", argv[0]);
        return 2;
    }
    CProfileStore store;
    store.SetKey(CString(argv[1]), CString(argv[2]));
    return store.WriteInt(argv[3], argv[4], std::atoi(argv[5])) ? 0 : 1;
}

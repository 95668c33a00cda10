// Accelerator tables: 129, F10 for the about command.
#include <iterator>

#include "WinApp.h"

namespace {
const ACCEL kMainAccel[] = {
    {FVIRTKEY | FNOINVERT, VK_F10, ID_APP_ABOUT},
};
const AfxAccelTable kTables[] = {
    {129, kMainAccel, static_cast<int>(std::size(kMainAccel))},
};
} // namespace

const AfxAccelTable* AfxFindAcceleratorTable(UINT nID) {
    for (const AfxAccelTable& t : kTables)
        if (t.id == nID)
            return &t;
    return nullptr;
}

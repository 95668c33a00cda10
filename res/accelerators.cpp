// Accelerator tables: 129, F10 for the about command.
#include <iterator>

#include "QuavioResources.h"
#include "Resources.h"

namespace {
// FVIRTKEY makes VK_F10 a key code, not a character; without FSHIFT, FCONTROL or FALT the entry
// means F10 pressed alone.
const ACCEL kMainAccel[] = {
    {FVIRTKEY | FNOINVERT, VK_F10, ID_APP_ABOUT},
};
const AfxAccelTable kTables[] = {
    {129, kMainAccel, static_cast<int>(std::size(kMainAccel))},
};
} // namespace

void QuavioRegisterAccelerators() {
    AfxRegisterAcceleratorTables(kTables, static_cast<int>(std::size(kTables)));
}

// The one registration of this program's resources with the platform layer.
#include <mutex>

#include "QuavioResources.h"

void QuavioRegisterResources() {
    static std::once_flag once;
    std::call_once(once, [] {
        QuavioRegisterDialogs();
        QuavioRegisterAccelerators();
        QuavioRegisterIcons();
    });
}
